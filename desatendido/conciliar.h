// `envio --pendientes` and `envio|recepcion --conciliar`: looks at the databases without a
// display and without --desatendido, and changes nothing.
//
// --pendientes SERVIDOR COMPAÑÍA counts the origin company's unsent journal entries by type,
// with their first and last day, without connecting any destination.
//
// --conciliar [opciones] SERVIDOR_ORIGEN COMPAÑÍA_ORIGEN SERVIDOR_DESTINO COMPAÑÍA_DESTINO
// reconciles the documents that the origin's journal entries name with the destination
// (transfer/conciliacion.h); the receiver's origin is the transfer file that waits in the
// origin company's folder. Credentials as the unattended runs take them (ISC_USER ...).
#pragma once

#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace velmora {

// The usage texts, UTF-8.
std::string UsoPendientes(const std::string& programa);
std::string UsoConciliar(const std::string& programa);

// `argumentos` are those after "--pendientes" (UTF-8). Writes the table on `salida`. Returns
// 0, or 2 with a message on `salidaErrores` when the arguments are wrong or the origin cannot
// be read.
int ConsultarPendientes(const std::string& programa, const std::vector<std::string>& argumentos,
                        const std::map<std::string, std::string>& entorno, std::ostream& salida,
                        std::ostream& salidaErrores);

// `argumentos` are those after "--conciliar" (UTF-8); `archivoEnvio`: the receiver's, whose
// origin is the transfer file. Writes the documents that are not equal (with --formato csv,
// every document) and the totals on `salida`. Returns 0 when every document is equal, 1 when
// any differs, is missing, annulled or deleted on one side only, or is extra; 2 with a message
// on `salidaErrores` when the arguments are wrong or a database cannot be read.
int ConsultarConciliacion(const std::string& programa, bool archivoEnvio,
                          const std::vector<std::string>& argumentos,
                          const std::map<std::string, std::string>& entorno, std::ostream& salida,
                          std::ostream& salidaErrores);

}  // namespace velmora
