' Pointers, out parameters and BOOL as a 32-bit VB.NET program calls them.
Module CallsPointersNet
    Function WindowFacts(ByVal h As Integer) As String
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

    Function BrowseForFolder(ByVal owner As Integer) As String
        Dim bi As New BROWSEINFO
        bi.hwndOwner = owner
        Dim pidl As Integer = SHBrowseForFolder(bi)
        If pidl = 0 Then Return ""
        Dim path As New System.Text.StringBuilder(260)
        SHGetPathFromIDList(pidl, path)
        CoTaskMemFree(pidl)
        Return path.ToString()
    End Function

    Function SpecialFolder(ByVal csidl As Integer) As String
        Dim pidl As Integer
        If SHGetSpecialFolderLocation(0, csidl, pidl) <> 0 Then Return ""
        Dim path As New System.Text.StringBuilder(260)
        SHGetPathFromIDList(pidl, path)
        ILFree(pidl)
        Dim again As Integer = ILCreateFromPath(path.ToString())
        ILFree(again)
        Return path.ToString()
    End Function

    Function GlobalCopy(ByVal data As Byte()) As Integer
        Dim hMem As Integer = GlobalAlloc(GMEM_MOVEABLE, data.Length)
        Dim p As Integer = GlobalLock(hMem)
        Runtime.InteropServices.Marshal.Copy(data, 0, New IntPtr(p), data.Length)
        GlobalUnlock(hMem)
        Dim block As Integer = CoTaskMemAlloc(data.Length)
        CoTaskMemFree(block)
        Return GlobalFree(hMem)
    End Function

    Function IsAdministratorsSid() As Boolean
        Dim nt As New SID_IDENTIFIER_AUTHORITY
        nt.Value = New Byte() {0, 0, 0, 0, 0, 5}
        Dim admins As Integer
        If Not AllocateAndInitializeSid(nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0, admins) Then
            Return False
        End If
        Dim same As Boolean = EqualSid(admins, admins)
        FreeSid(admins)
        Return same
    End Function
End Module
