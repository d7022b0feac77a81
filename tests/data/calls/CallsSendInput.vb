' SendInput with a filled KEYBDINPUT. INPUT_ holds its union as an array that covers it; the
' KEYBDINPUT goes there through the marshaller, at the union's offset, which is right for the
' 32-bit and the 64-bit layout alike. One INPUT_ a call: the marshaller passes a copy of the
' one structure given ByRef, never the array it stands in.
Module CallsSendInput
    Function Keyboard(ByVal ki As KEYBDINPUT) As INPUT_
        Dim size = Runtime.InteropServices.Marshal.SizeOf(GetType(INPUT_))
        Dim buffer = Runtime.InteropServices.Marshal.AllocHGlobal(size)
        Try
            For i = 0 To size - 1
                Runtime.InteropServices.Marshal.WriteByte(buffer, i, 0)
            Next
            Runtime.InteropServices.Marshal.WriteInt32(buffer, INPUT_KEYBOARD)
            Dim union = Runtime.InteropServices.Marshal.OffsetOf(GetType(INPUT_), "Anonymous")
            Runtime.InteropServices.Marshal.StructureToPtr(ki, buffer + union.ToInt32(), False)
            Return CType(Runtime.InteropServices.Marshal.PtrToStructure(buffer, GetType(INPUT_)), INPUT_)
        Finally
            Runtime.InteropServices.Marshal.FreeHGlobal(buffer)
        End Try
    End Function

    Function PressKey(ByVal key As Short) As Integer
        Dim ki As New KEYBDINPUT
        ki.wVk = key
        Dim down = Keyboard(ki)
        Dim sent = SendInput(1, down, Runtime.InteropServices.Marshal.SizeOf(down))
        ki.dwFlags = KEYEVENTF_KEYUP
        Dim up = Keyboard(ki)
        Return sent + SendInput(1, up, Runtime.InteropServices.Marshal.SizeOf(up))
    End Function
End Module
