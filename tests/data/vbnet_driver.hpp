// The command line of our VB.NET compiler check (vbnet/VbNetCheck.cs) under mono, as a
// default VB.NET project compiles: its references and project-wide imports.
#pragma once
#include <string>

namespace catalogue_data {

// The imports of a new VB.NET project (Visual Studio's .NET Framework templates). The rows
// themselves need only System, which every template imports.
inline const char* const kDefaultImports[] = {
    "Microsoft.VisualBasic", "System",      "System.Collections", "System.Collections.Generic", "System.Data",
    "System.Diagnostics",    "System.Linq", "System.Xml.Linq",    "System.Threading.Tasks"};

#ifndef QV_VBNET_MISSING
// "MONO_PATH=... mono VbNetCheck.exe --refs ... --import ..."; the caller adds its inputs.
inline std::string VbNetCheckCommand() {
    std::string command = std::string("MONO_PATH='") + QV_ROSLYN_DIR + "' '" + QV_MONO + "' '" +
                          QV_VBNET_CHECK + "' --refs '" + QV_MONO_REFS + "'";
    for (const char* ns : kDefaultImports)
        command += std::string(" --import ") + ns;
    return command;
}
#endif

} // namespace catalogue_data
