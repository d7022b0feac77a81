' Pointers, out parameters and BOOL as a VBA 7 program (32-bit and 64-bit Office) calls them.
Option Explicit

Private Function WindowFacts(ByVal h As LongPtr) As String
    Dim pid As Long
    Dim thread As Long
    Dim r As RECT
    Dim title As String
    Dim n As Long
    thread = GetWindowThreadProcessId(h, pid)
    GetWindowThreadProcessId h, ByVal CLngPtr(0)
    GetWindowRect h, r
    title = String$(256, 0)
    n = GetWindowText(h, title, Len(title))
    If IsWindowVisible(h) Then WindowFacts = Left$(title, n) & " " & pid & " " & thread & " " & (r.Right - r.Left)
End Function

Private Function BrowseForFolder(ByVal owner As LongPtr) As String
    Dim bi As BROWSEINFO
    Dim pidl As LongPtr
    Dim path As String
    bi.hwndOwner = owner
    pidl = SHBrowseForFolder(bi)
    If pidl = 0 Then Exit Function
    path = String$(260, 0)
    SHGetPathFromIDList pidl, path
    CoTaskMemFree pidl
    BrowseForFolder = Left$(path, InStr(path, vbNullChar) - 1)
End Function

Private Function SpecialFolder(ByVal csidl As Long) As String
    Dim pidl As LongPtr
    Dim again As LongPtr
    Dim path As String
    If SHGetSpecialFolderLocation(0, csidl, pidl) <> 0 Then Exit Function
    path = String$(260, 0)
    SHGetPathFromIDList pidl, path
    ILFree pidl
    again = ILCreateFromPath(path)
    ILFree again
    SpecialFolder = Left$(path, InStr(path, vbNullChar) - 1)
End Function

Private Function GlobalCopy(ByVal bytes As Long) As LongPtr
    Dim hMem As LongPtr
    Dim p As LongPtr
    Dim block As LongPtr
    hMem = GlobalAlloc(GMEM_MOVEABLE, bytes)
    p = GlobalLock(hMem)
    GlobalUnlock hMem
    block = CoTaskMemAlloc(bytes)
    CoTaskMemFree block
    GlobalCopy = GlobalFree(hMem)
End Function

Private Function IsAdministratorsSid() As Boolean
    Dim nt As SID_IDENTIFIER_AUTHORITY
    Dim admins As LongPtr
    nt.Value(5) = 5
    If AllocateAndInitializeSid(nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0, admins) = 0 Then Exit Function
    IsAdministratorsSid = EqualSid(admins, admins) <> 0
    FreeSid admins
End Function
