// Writes a generated log as a data file: make-log-file <entries> <file> [shape].
#include "bench/BenchLog.h"
#include "storage/EntryFormat.h"

#include <cstdlib>
#include <fstream>
#include <iostream>

int main(int argc, char** argv)
{
    const std::string strShape = argc == 4 ? argv[3] : "words";
    if ((argc != 3 && argc != 4) || !IsLogShape(strShape))
    {
        std::cerr << "usage: vantrell_make_log <entries> <file> [words|numbered|equal|long|scripts]\n";
        return 2;
    }
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << FormatEntryTable(MakeLog(std::atoi(argv[1]), strShape));
    return out.flush() ? 0 : 1;
}
