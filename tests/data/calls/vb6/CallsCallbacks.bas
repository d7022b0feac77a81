' Callbacks as a VB 6 standard module passes them: AddressOf a procedure of the form the
' callback entry gives, in a standard module.
Option Explicit

Private hHook As Long

Public Function EnumWindowsProc(ByVal hwnd As Long, ByVal lParam As Long) As Long
    EnumWindowsProc = 1
End Function

Public Sub ListWindows()
    EnumWindows AddressOf EnumWindowsProc, 0
End Sub

Public Function KeyboardProc(ByVal code As Long, ByVal wParam As Long, ByVal lParam As Long) As Long
    KeyboardProc = CallNextHookEx(hHook, code, wParam, lParam)
End Function

Public Sub HookKeyboard()
    hHook = SetWindowsHookEx(WH_KEYBOARD, AddressOf KeyboardProc, 0, GetCurrentThreadId())
    UnhookWindowsHookEx hHook
End Sub

' AddressOf stands only in an argument list: this gives its value to a member.
Private Function ProcedureAddress(ByVal address As Long) As Long
    ProcedureAddress = address
End Function

Public Function MainWndProc(ByVal hwnd As Long, ByVal uMsg As Long, ByVal wParam As Long, ByVal lParam As Long) As Long
    MainWndProc = DefWindowProc(hwnd, uMsg, wParam, lParam)
End Function

Public Function RegisterMainClass() As Integer
    Dim wc As WNDCLASSEX
    wc.cbSize = Len(wc)
    wc.lpfnWndProc = ProcedureAddress(AddressOf MainWndProc)
    wc.hInstance = GetModuleHandle(vbNullString)
    wc.lpszClassName = "CallsCallbacks"
    RegisterMainClass = RegisterClassEx(wc)
End Function

Public Sub TimerTick(ByVal hwnd As Long, ByVal uMsg As Long, ByVal idEvent As Long, ByVal dwTime As Long)
End Sub

Public Sub StartAndStopTimer()
    Dim id As Long
    id = SetTimer(0, 0, 1000, AddressOf TimerTick)
    KillTimer 0, id
End Sub

Public Function ThreadProc(ByVal lpThreadParameter As Long) As Long
    ThreadProc = 0
End Function

Public Sub RunThread()
    Dim hThread As Long, threadId As Long
    hThread = CreateThread(ByVal 0&, 0, AddressOf ThreadProc, ByVal 0&, 0, threadId)
    WaitForSingleObject hThread, INFINITE
    CloseHandle hThread
End Sub
