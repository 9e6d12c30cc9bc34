// A shared library that loads like any other but has no VSTPluginMain: the
// host tool must say so in one line.

int tamarokNotAPlugin()
{
    return 0;
}
