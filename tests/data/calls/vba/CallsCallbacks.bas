' Callbacks as a VBA 7 standard module passes them, in 32-bit and 64-bit Office: AddressOf
' a procedure of the form the callback entry gives, in a standard module.
Option Explicit

Private hHook As LongPtr

Public Function EnumWindowsProc(ByVal hwnd As LongPtr, ByVal lParam As LongPtr) As Long
    EnumWindowsProc = 1
End Function

Public Sub ListWindows()
    EnumWindows AddressOf EnumWindowsProc, 0
End Sub

Public Function KeyboardProc(ByVal code As Long, ByVal wParam As LongPtr, ByVal lParam As LongPtr) As LongPtr
    KeyboardProc = CallNextHookEx(hHook, code, wParam, lParam)
End Function

Public Sub HookKeyboard()
    hHook = SetWindowsHookEx(WH_KEYBOARD, AddressOf KeyboardProc, 0, GetCurrentThreadId())
    UnhookWindowsHookEx hHook
End Sub

' AddressOf stands only in an argument list: this gives its value to a member.
Private Function ProcedureAddress(ByVal address As LongPtr) As LongPtr
    ProcedureAddress = address
End Function

Public Function MainWndProc(ByVal hwnd As LongPtr, ByVal uMsg As Long, ByVal wParam As LongPtr, ByVal lParam As LongPtr) As LongPtr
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

Public Sub TimerTick(ByVal hwnd As LongPtr, ByVal uMsg As Long, ByVal idEvent As LongPtr, ByVal dwTime As Long)
End Sub

Public Sub StartAndStopTimer()
    Dim id As LongPtr
    id = SetTimer(0, 0, 1000, AddressOf TimerTick)
    KillTimer 0, id
End Sub

Public Function ThreadProc(ByVal lpThreadParameter As LongPtr) As Long
    ThreadProc = 0
End Function

Public Sub RunThread()
    Dim hThread As LongPtr, threadId As Long
    hThread = CreateThread(ByVal CLngPtr(0), 0, AddressOf ThreadProc, ByVal CLngPtr(0), 0, threadId)
    WaitForSingleObject hThread, INFINITE
    CloseHandle hThread
End Sub
