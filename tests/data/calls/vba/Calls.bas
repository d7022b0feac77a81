Option Explicit

' GetWindowRect and GetWindowText beside their rows: the handle kept in a LongPtr as the entry
' returns it, the RECT passed by reference, a String buffer the function fills.
Public Function ForegroundWindowText() As String
    Dim h As LongPtr
    Dim r As RECT
    Dim buffer As String
    Dim n As Long
    h = GetForegroundWindow()
    GetWindowRect h, r
    buffer = String$(256, 0)
    n = GetWindowText(h, buffer, Len(buffer))
    ForegroundWindowText = Left$(buffer, n) & " (" & (r.right - r.left) & " pixels wide)"
End Function

' SendInput with a filled KEYBDINPUT: CopyMemory puts its bytes into the union of INPUT_.
Public Sub PressKey(ByVal key As Integer)
    Dim ki As KEYBDINPUT
    Dim inputs(0 To 1) As INPUT_
    ki.wVk = key
    inputs(0).type_ = INPUT_KEYBOARD
    CopyMemory inputs(0).Anonymous(0), ki, LenB(ki)
    ki.dwFlags = KEYEVENTF_KEYUP
    inputs(1).type_ = INPUT_KEYBOARD
    CopyMemory inputs(1).Anonymous(0), ki, LenB(ki)
    SendInput 2, inputs(0), LenB(inputs(0))
End Sub
