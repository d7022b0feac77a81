' CopyMemory between two byte arrays, as the 32-bit row takes them.
Module CallsCopyMemory
    Function Copied() As Byte()
        Dim source As Byte() = {1, 2, 3, 4}
        Dim destination(3) As Byte
        CopyMemory(destination, source, source.Length)
        Return destination
    End Function
End Module
