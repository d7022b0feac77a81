' Callbacks as a 64-bit VB.NET program passes them: AddressOf a procedure of the delegate's
' form, and a field that holds the delegate while Windows may call it.
Module CallsCallbacks64
    Private keyboardHook As HOOKPROC
    Private windowProcedure As WNDPROC
    Private timerProcedure As TIMERPROC
    Private threadStart As LPTHREAD_START_ROUTINE

    Function EnumWindowsProc(ByVal hwnd As IntPtr, ByVal lParam As IntPtr) As Boolean
        Return True
    End Function

    Sub ListWindows()
        EnumWindows(AddressOf EnumWindowsProc, IntPtr.Zero)
    End Sub

    Function KeyboardProc(ByVal code As Integer, ByVal wParam As IntPtr, ByVal lParam As IntPtr) As IntPtr
        Return CallNextHookEx(IntPtr.Zero, code, wParam, lParam)
    End Function

    Sub HookKeyboard()
        keyboardHook = AddressOf KeyboardProc
        Dim hhk As IntPtr = SetWindowsHookEx(WH_KEYBOARD, keyboardHook, IntPtr.Zero, GetCurrentThreadId())
        UnhookWindowsHookEx(hhk)
    End Sub

    Function MainWndProc(ByVal hwnd As IntPtr, ByVal uMsg As Integer, ByVal wParam As IntPtr, ByVal lParam As IntPtr) As IntPtr
        Return DefWindowProc(hwnd, uMsg, wParam, lParam)
    End Function

    Function RegisterMainClass() As Short
        windowProcedure = AddressOf MainWndProc
        Dim wc As New WNDCLASSEX()
        wc.cbSize = Runtime.InteropServices.Marshal.SizeOf(wc)
        wc.lpfnWndProc = windowProcedure
        wc.hInstance = GetModuleHandle(Nothing)
        wc.lpszClassName = "CallsCallbacks64"
        Return RegisterClassEx(wc)
    End Function

    Sub TimerTick(ByVal hwnd As IntPtr, ByVal uMsg As Integer, ByVal idEvent As IntPtr, ByVal dwTime As Integer)
    End Sub

    Sub StartAndStopTimer()
        timerProcedure = AddressOf TimerTick
        Dim id As IntPtr = SetTimer(IntPtr.Zero, IntPtr.Zero, 1000, timerProcedure)
        KillTimer(IntPtr.Zero, id)
    End Sub

    Function ThreadProc(ByVal lpThreadParameter As IntPtr) As Integer
        Return 0
    End Function

    Sub RunThread()
        threadStart = AddressOf ThreadProc
        Dim threadId As Integer
        Dim hThread As IntPtr = CreateThread(IntPtr.Zero, IntPtr.Zero, threadStart, Nothing, 0, threadId)
        WaitForSingleObject(hThread, INFINITE)
        CloseHandle(hThread)
    End Sub
End Module
