// The journal loop that the send run and the receive run share: it visits the entries in
// journal order, hands each selected one to its family's procedure, and opens, commits and
// marks the groups of entries on the target.
//
// Each entry takes effect whole or not at all: its work stands behind its own savepoint in
// the group's transaction, and an entry that fails (a refused apply, a value the destination
// cannot take, another user's lock past the bound) is rolled back to it, so the destination
// keeps exactly what it held before the entry. The group is committed when it is full or old,
// before every message and question to the person (what an entry has to say is held until
// then, so that no lock is held while someone reads it), at a stop and at the end; the
// sender's marks of a group follow its commit, never precede it, so that a run stopped at any
// moment, killed included, leaves unmarked at most the entries of its group, which the next
// run sends again.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "basedatos/sesion.h"
#include "foundation/bitacora.h"
#include "foundation/detencion.h"
#include "foundation/dialogos.h"
#include "foundation/historial.h"
#include "foundation/progreso.h"
#include "foundation/tipo_documento.h"
#include "transfer/conteo.h"
#include "transfer/copia.h"

namespace velmora {

// The sender's journal marks, written on the origin in a read-committed transaction of their
// own, committed at once: the journal itself is read through the run's snapshot, in which an
// update of a row that another user changed since would fail as a conflict.
class MarcasDiario {
  public:
    // `transaccion` is the marks' own transaction and `sentencia` a statement bound to it.
    MarcasDiario(Transaccion& transaccion, Consulta& sentencia, int esperaBloqueo);

    // Marks the entries as sent and commits the marks. Returns the ids that could not be
    // marked: another user holds their row past the bound, or a stop cut the wait short.
    std::vector<int64_t> marcar(const std::vector<int64_t>& ids);
    Conexion& conexion() const { return transaccion_.sesion(); }
    // The journal entry of that id as last committed, for the message of one left unmarked.
    EntradaAuditoria entrada(int64_t id);

  private:
    bool marcarEnUna(const std::vector<int64_t>& ids, int espera);

    Transaccion& transaccion_;
    Consulta& sentencia_;
    int esperaBloqueo_;
};

// How the loop ended, for the step that comes before the offline marks.
enum class FinRecorrido {
    Terminado,  // the journal is done
    Detenido,   // a stop request, or "&No" to "Continuar?"
    Error,      // an error ends the run; the finished entries stay
};

struct Recorrido {
    Consulta& qAuditor;  // the journal, open (as a stream) on its first entry
    SesionDestino& destino;
    ComponentesCopia& copia;
    const OpcionesCopia& opciones;
    const std::vector<TipoDocumento>& tipos;
    const std::string& prefijo;
    SolicitudDetencion* detencion;  // may be null
    Dialogos& dialogos;
    Progreso& progreso;
    // The run's logs, for ERRORES.TXT.
    BitacorasCorrida& bitacoras;
    std::string usuario;    // the origin user, for ERRORES.TXT

    // The sender's: the trail line of every entry visited, the journal marks, and offline the
    // entry's journal row copied into the transfer file (true: refused, the entry fails). An
    // entry that the prefix leaves out is marked too, without a copy. The receiver leaves them
    // empty, and skips such an entry.
    std::function<void(const EntradaAuditoria&)> trazar{};
    MarcasDiario* marcas = nullptr;
    std::function<bool()> copiarAuditoria{};
    // Offline the marks wait for the end of the run: the next send lays the transfer file
    // out anew, so an entry may be marked only once its file is whole; a run that dies
    // leaves its entries unmarked, to go again into the next file.
    bool marcarAlFinal = false;
    // Offline, the step between the last group's commit and the marks (the sender's seal of
    // the transfer file). The marks follow only when it succeeds: when it fails, or a lost
    // connection ends the run before it, every entry stays unmarked, to go again.
    std::function<void(FinRecorrido)> antesDeMarcar{};
    // Before each group's commit, a look at the origin (the online sender's: its documents
    // are read ahead, so a group's entries may not reach the origin at all): an origin gone
    // silent ends the run before the group is committed, not after, when its marks could not
    // follow.
    std::function<void()> antesDeConfirmar{};
    // The receiver's look at each selected entry before its work (its document's rows in the
    // transfer file against the file's seal): a text, the reason, fails the entry alone.
    std::function<std::string(const EntradaAuditoria&)> comprobarEntrada{};
    // The receiver shows the failure's text before its question.
    bool mostrarFallo = false;
    // The run's history, which gets every entry visited and what became of it, written once
    // its group is committed and marked; null: none. `copiada` is the outcome of a copied
    // entry ("enviada", "recibida").
    Historial* historial = nullptr;
    std::string copiada = "enviada";
    // A dry run: one transaction for the whole run, never committed and rolled back at the
    // end, so that it holds every row it touched until it ends; no marks, no trail lines, no
    // ERRORES.TXT lines, no step before the marks. Questions are put with the rows held.
    bool simular = false;
    // Where given, what each entry handed to its family came to.
    InformeCorrida* informe = nullptr;
};

// The loop. Errors that end the run leave it after the group's finished entries are committed
// and marked; the entry in progress leaves nothing. A connection lost while in use (or cut,
// see basedatos/vigilancia.h) ends the loop without raising: the group in flight went with
// it and counts as not done (its entries stay unmarked and go again next time), the entry in
// progress fails with its line in ERRORES.TXT, and `conexionPerdida` says which side was lost;
// cut by a stop request, the loop ends as interrupted. The run adds `bitacoraIncompleta`.
ConteoRecorrido RecorrerDiario(Recorrido& r);

// The journal's count, for the progress, from the text of its select, in the same snapshot.
int ContarDiario(Consulta& consulta, const Sql& seleccion);

// The closing message: the run's text, then what happened (`copiadas` names the copied
// entries: "Enviadas", "Recibidas"); the path of ERRORES.TXT when some failed (none given: a
// dry run, which writes no lines there).
std::string MensajeConcluido(const std::string& texto, const ConteoRecorrido& conteo,
                             const std::string& copiadas, const std::string& archivoErrores);

// The closing message's last line of a dry run.
inline constexpr char kSimulacionDeshecha[] =
    "Simulaci\xF3n: todo se deshizo, no se guard\xF3 nada en el destino.";

}  // namespace velmora
