// The same journal run twice, with each entry's destination work as one statement where its
// family can and statement by statement, and what each run left, to compare the two.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "tests/soporte/dialogos_grabados.h"
#include "tests/soporte/volcado.h"
#include "transfer/conteo.h"
#include "transfer/informe.h"
#include "transfer/parametros.h"

namespace velmora {

// A report line as a failed comparison shows it: "1 111 3 M reemplazado".
void PrintTo(const EntradaInforme& entrada, std::ostream* salida);

}  // namespace velmora

namespace velmora::prueba {

// What a run left, and how its entries went to the destination.
struct CorridaComparada {
    ConteoRecorrido conteo;
    std::string fin;  // what ended the run before its end; empty when it went to its end
    Contenido destino;
    std::vector<std::string> marcas;
    std::string traza, errores;
    std::vector<Llamada> llamadas;      // the run's folder written "ERRORES.TXT"
    InformeCorrida informe;             // what each entry came to
    int bloques = 0;                    // EXECUTE BLOCK statements run on the destination
    int lotes = 0;                      // those of several entries
    int escrituras = 0;                 // INSERT, UPDATE and DELETE statements run on it
    std::vector<std::string> escritas;  // their texts
};

// The statement's text begins with `palabra`, written in upper case, in any case.
bool Empieza(const std::string& texto, const char* palabra);

// How the entries go in batches (ParametrosCorrida::lotes), and the answer to every question.
struct Lotes {
    ParametrosCorrida::Lotes lotes = ParametrosCorrida::Lotes::ConServidor;
    bool respuesta = true;
};
inline constexpr Lotes kEnLotes{ParametrosCorrida::Lotes::Siempre};

// The online send of the origin's journal to a destination that holds `destino`.
CorridaComparada EnviarComparable(const std::vector<std::string>& origen,
                                  const std::vector<std::string>& destino, bool porBloques,
                                  bool reemplazar = true, Lotes lotes = {});

// The offline send of the origin's journal, with a template of the transfer file changed by
// `plantilla`; `destino` is the transfer file it leaves, with its seal's digests and without
// the rest of its seal (which names the send and its times).
CorridaComparada EnviarFueraDeLineaComparable(const std::vector<std::string>& origen,
                                              bool porBloques, bool reemplazar = true,
                                              const std::vector<std::string>& plantilla = {});

// The reception of the same journal, through the transfer file that an offline send prepares,
// into a destination that holds `destino`; the entries of type `sinRecibir` stay in the file.
CorridaComparada RecibirComparable(const std::vector<std::string>& origen,
                                   const std::vector<std::string>& destino, bool porBloques,
                                   bool reemplazar = true, int sinRecibir = 0, Lotes lotes = {});

// Both runs left the same destination, counts, marks, logs, dialogs and report.
void EsperarIguales(const CorridaComparada& porBloques, const CorridaComparada& paso);

}  // namespace velmora::prueba
