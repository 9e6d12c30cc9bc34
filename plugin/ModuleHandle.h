#pragma once
// The library's module handle, kept by DllMain for the editor's window class
// and window. Declared without <windows.h> so that platform-free code can
// include the headers around it.

void* moduleHandle();
