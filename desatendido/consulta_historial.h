// `envio --historial` and `recepcion --historial`: the history of the runs
// (foundation/historial.h) on standard output, as aligned tables or CSV, without a display and
// without credentials. Only reads.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace velmora {

// The usage text, UTF-8.
std::string UsoHistorial(const std::string& programa);

// `argumentos` are those after "--historial" (UTF-8). Writes the runs, newest first, with
// their counts; with --documento CODE, every entry of that document over all runs with its
// run's date, origin, destination, outcome, destination id and reason. Returns 0, or 2 with
// a message on `salidaErrores` when the arguments are wrong or the history cannot be read.
int ConsultarHistorial(const std::string& programa, const std::vector<std::string>& argumentos,
                       std::ostream& salida, std::ostream& salidaErrores);

}  // namespace velmora
