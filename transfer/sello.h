// The seal of a transfer file: rows of the file's own CONFIGURACION (module 'ENVIO') that say
// who prepared it, from where and for whom, whether its send finished, and what it holds, so
// that the receiver can tell a whole file from an unfinished, damaged or misdirected one, and
// the next send can tell what became of an earlier file before it lays the new one over it.
//
// Two marks: right after the file is laid out, 'EN CURSO' (a send is under way); when the send
// ends, whatever entries it finished, and before the origin's marks are committed, 'SELLO' (how
// it ended, the journal ids it carries), 'TABLA' (per table its rows and a digest of their
// values) and 'DOCUMENTO' (per document the rows of each of its tables). A file with neither
// mark was made before the seal existed; one with the first only is an unfinished send. The
// lock date row of the template's CONFIGURACION is left as it is.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "basedatos/sesion.h"
#include "foundation/historial.h"
#include "transfer/copia.h"

namespace velmora {
class LecturaAnticipada;
}

namespace velmora::sello {

// How a send ended.
enum class Termino {
    Terminado,  // the journal was done
    Detenido,   // a stop request, or "&No" to "Continuar?"
    Error,      // an error ended it; the entries finished before stay in the file
};
const char* TextoTermino(Termino termino);

// The first mark: a send is under way.
struct EnCurso {
    std::string id;  // 128 random bits, in hex: tells one send from every other
    std::string usuario, estacion;
    std::string companiaOrigen, baseOrigen;  // the origin company's code and database location
    std::string companiaDestino;
    std::string inicio;                // YYYY-MM-DD HH:MM:SS, the workstation's time
    std::optional<int64_t> secuencia;  // this send's number for its origin and destination
};

// A new send's mark: a fresh id, this workstation and the time now.
EnCurso NuevoEnvio(const std::string& usuario, const std::string& companiaOrigen,
                   const std::string& baseOrigen, const std::string& companiaDestino,
                   std::optional<int64_t> secuencia);

// What a run's history keeps of the file's seal: the send's id and number, and a summary
// ("env\xEDo n.\xBA 2 de 001 para 003, terminado"); `estado` is how its send ended, or
// "sin sellar".
SelloHistorial ParaHistorial(const EnCurso& marca, const std::string& estado);

// A table of the file: its rows and a digest of their values.
struct Tabla {
    int64_t filas = 0;
    uint64_t hash = 0;
    bool operator==(const Tabla&) const = default;
};

struct Sello {
    std::string fin;  // YYYY-MM-DD HH:MM:SS
    Termino termino = Termino::Terminado;
    int64_t primera = 0, ultima = 0, entradas = 0;  // the file's journal ids: first, last, count
    std::map<std::string, Tabla> tablas;            // every table but CONFIGURACION
    // Per document, "<header or master table> <id or code>": the rows of each of its tables.
    std::map<std::string, std::map<std::string, int64_t>> documentos;
};

enum class Estado {
    SinMarcas,   // made before the seal existed
    Inconcluso,  // its send began and never sealed it
    Sellado,
};

struct Lectura {
    Estado estado = Estado::SinMarcas;
    EnCurso enCurso;
    Sello sello;
};

// Writes the first mark and commits it.
void EscribirEnCurso(Transaccion& archivo, const EnCurso& marca);
// Reads the whole file, writes the seal and commits it. The transaction starts here, after
// every group of the send was committed, so that it sees all of them.
void Sellar(Transaccion& archivo, Termino termino);
// The marks of the file, as `archivo`'s snapshot sees them.
Lectura Leer(Transaccion& archivo);

// A table whose rows do not stand as the seal says.
struct Diferencia {
    std::string tabla;
    Tabla sellada, hallada;  // rows 0 and hash 0 for a table missing on that side
};
// Reads every table of the file again and compares it with the seal; empty when all agree.
// A read that fails (a damaged page) is raised; a table that the user may not read is not
// compared (its documents fail one by one when the copy cannot read them).
std::vector<Diferencia> Verificar(Transaccion& archivo, const Sello& sello);

// Why a transfer file could not be opened or read, from the error of its connection or of a
// read. `Otra`: the file is not at fault (a server that does not answer, a password, a stop
// request), and the error stands as it is.
enum class Ilegible {
    Otra,
    Ausente,          // there is no file at that place
    Vacio,            // a file of no bytes
    Incompleto,       // shorter than the database it was
    NoEsBaseDeDatos,  // not a database at all
    Danado,           // the engine cannot read it
};
// `ubicacion` is the file's database location: when it names a file of this machine, its size
// tells an empty file from a cut one.
Ilegible Clasificar(const ErrorBaseDatos& error, const std::string& ubicacion);

// The file's rows of one entry's document, against the seal's counts: empty when they agree,
// otherwise what differs (Windows-1252), for the entry's failure. The rows are those the
// read-ahead holds for the copy, where it holds them (no statement); otherwise one statement
// per shape of document, prepared once; a read that fails is raised.
std::string ComprobarDocumento(Consulta& consulta, const Sello& sello, const EntradaAuditoria& e,
                               LecturaAnticipada* anticipada = nullptr);

}  // namespace velmora::sello
