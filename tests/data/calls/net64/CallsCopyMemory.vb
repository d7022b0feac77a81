' CopyMemory between two byte arrays, as the 64-bit row takes them: the addresses of the
' pinned arrays.
Module CallsCopyMemory
    Function Copied() As Byte()
        Dim source As Byte() = {1, 2, 3, 4}
        Dim destination(3) As Byte
        Dim from = Runtime.InteropServices.GCHandle.Alloc(source, Runtime.InteropServices.GCHandleType.Pinned)
        Dim target = Runtime.InteropServices.GCHandle.Alloc(destination, Runtime.InteropServices.GCHandleType.Pinned)
        Try
            CopyMemory(target.AddrOfPinnedObject(), from.AddrOfPinnedObject(), New IntPtr(source.Length))
        Finally
            from.Free()
            target.Free()
        End Try
        Return destination
    End Function
End Module
