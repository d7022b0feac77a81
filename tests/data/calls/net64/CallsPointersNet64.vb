' Pointers, out parameters and BOOL as a 64-bit VB.NET program calls them.
Module CallsPointersNet64
    Function WindowFacts(ByVal h As IntPtr) As String
        Dim pid As Integer
        Dim thread As Integer = GetWindowThreadProcessId(h, pid)
        GetWindowThreadProcessId(h, IntPtr.Zero)
        Dim r As RECT
        GetWindowRect(h, r)
        Dim sb As New System.Text.StringBuilder(256)
        GetWindowText(h, sb, sb.Capacity)
        If IsWindowVisible(h) Then
            Return sb.ToString() & " " & pid & " " & thread & " " & (r.right - r.left)
        End If
        Return ""
    End Function

    Function BrowseForFolder(ByVal owner As IntPtr) As String
        Dim bi As New BROWSEINFO
        bi.hwndOwner = owner
        Dim pidl As IntPtr = SHBrowseForFolder(bi)
        If pidl = IntPtr.Zero Then Return ""
        Dim path As New System.Text.StringBuilder(260)
        SHGetPathFromIDList(pidl, path)
        CoTaskMemFree(pidl)
        Return path.ToString()
    End Function

    Function SpecialFolder(ByVal csidl As Integer) As String
        Dim pidl As IntPtr
        If SHGetSpecialFolderLocation(IntPtr.Zero, csidl, pidl) <> 0 Then Return ""
        Dim path As New System.Text.StringBuilder(260)
        SHGetPathFromIDList(pidl, path)
        ILFree(pidl)
        Dim again As IntPtr = ILCreateFromPath(path.ToString())
        ILFree(again)
        Return path.ToString()
    End Function

    Function GlobalCopy(ByVal data As Byte()) As IntPtr
        Dim hMem As IntPtr = GlobalAlloc(GMEM_MOVEABLE, New IntPtr(data.Length))
        Dim p As IntPtr = GlobalLock(hMem)
        Runtime.InteropServices.Marshal.Copy(data, 0, p, data.Length)
        GlobalUnlock(hMem)
        Dim block As IntPtr = CoTaskMemAlloc(New IntPtr(data.Length))
        CoTaskMemFree(block)
        Return GlobalFree(hMem)
    End Function

    Function IsAdministratorsSid() As Boolean
        Dim nt As New SID_IDENTIFIER_AUTHORITY
        nt.Value = New Byte() {0, 0, 0, 0, 0, 5}
        Dim admins As IntPtr
        If Not AllocateAndInitializeSid(nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0, admins) Then
            Return False
        End If
        Dim same As Boolean = EqualSid(admins, admins)
        FreeSid(admins)
        Return same
    End Function
End Module
