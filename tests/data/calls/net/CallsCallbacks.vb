' Callbacks as a 32-bit VB.NET program passes them: AddressOf a procedure of the delegate's
' form, and a field that holds the delegate while Windows may call it.
Module CallsCallbacks
    Private keyboardHook As HOOKPROC
    Private windowProcedure As WNDPROC
    Private timerProcedure As TIMERPROC
    Private threadStart As LPTHREAD_START_ROUTINE

    Function EnumWindowsProc(ByVal hwnd As Integer, ByVal lParam As Integer) As Boolean
        Return True
    End Function

    Sub ListWindows()
        EnumWindows(AddressOf EnumWindowsProc, 0)
    End Sub

    Function KeyboardProc(ByVal code As Integer, ByVal wParam As Integer, ByVal lParam As Integer) As Integer
        Return CallNextHookEx(0, code, wParam, lParam)
    End Function

    Sub HookKeyboard()
        keyboardHook = AddressOf KeyboardProc
        Dim hhk As Integer = SetWindowsHookEx(WH_KEYBOARD, keyboardHook, 0, GetCurrentThreadId())
        UnhookWindowsHookEx(hhk)
    End Sub

    Function MainWndProc(ByVal hwnd As Integer, ByVal uMsg As Integer, ByVal wParam As Integer, ByVal lParam As Integer) As Integer
        Return DefWindowProc(hwnd, uMsg, wParam, lParam)
    End Function

    Function RegisterMainClass() As Short
        windowProcedure = AddressOf MainWndProc
        Dim wc As New WNDCLASSEX()
        wc.cbSize = Runtime.InteropServices.Marshal.SizeOf(wc)
        wc.lpfnWndProc = windowProcedure
        wc.hInstance = GetModuleHandle(Nothing)
        wc.lpszClassName = "CallsCallbacks"
        Return RegisterClassEx(wc)
    End Function

    Sub TimerTick(ByVal hwnd As Integer, ByVal uMsg As Integer, ByVal idEvent As Integer, ByVal dwTime As Integer)
    End Sub

    Sub StartAndStopTimer()
        timerProcedure = AddressOf TimerTick
        Dim id As Integer = SetTimer(0, 0, 1000, timerProcedure)
        KillTimer(0, id)
    End Sub

    Function ThreadProc(ByVal lpThreadParameter As IntPtr) As Integer
        Return 0
    End Function

    Sub RunThread()
        threadStart = AddressOf ThreadProc
        Dim threadId As Integer
        Dim hThread As Integer = CreateThread(IntPtr.Zero, 0, threadStart, Nothing, 0, threadId)
        WaitForSingleObject(hThread, INFINITE)
        CloseHandle(hThread)
    End Sub
End Module
