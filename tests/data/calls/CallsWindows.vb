' GetWindowRect and GetWindowText as a programmer calls them beside their rows: the handle
' kept as the entry returns it, the structure and the StringBuilder passed as they are.
Module CallsWindows
    Function ForegroundWindowText() As String
        Dim h = GetForegroundWindow()
        Dim r As RECT
        GetWindowRect(h, r)
        Dim sb As New System.Text.StringBuilder(256)
        GetWindowText(h, sb, sb.Capacity)
        Return sb.ToString() & " (" & (r.right - r.left).ToString() & " pixels wide)"
    End Function
End Module
