// What every copy procedure works with: the journal entry, the sessions and result sets of
// the run, and the run's choices.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "basedatos/sesion.h"
#include "basedatos/sql.h"
#include "foundation/dialogos.h"
#include "transfer/catalogo.h"
#include "transfer/informe.h"

namespace velmora {

// One row of AUDITORIA, as the procedures read it.
struct EntradaAuditoria {
    int64_t id = 0;           // AUDI_ID
    int tipo = 0;             // TIDO_COD
    std::string idDocumento;  // AUDI_IDDOC, as decimal text
    std::string operacion;    // AUDI_OPER: "D" delete, "A" annul, else create or modify
    std::string codigo;       // AUDI_COD: prefix + six-character number
    std::string tico;         // AUDI_TICO: voucher type, or bank account

    static EntradaAuditoria Leer(const FilaLectura& auditoria);
};

class LecturaAnticipada;
struct PiezaBloque;

// The origin's queries and the target's result sets that the procedures use.
struct ComponentesCopia {
    Consulta& qCopia;             // source headers
    Consulta& qCopiadet;          // source details
    ConjuntoEditable& cDestino;   // target rows
    ConjuntoEditable& cIdfact;    // new ids and id look-ups
    SentenciaDestino& qCopiades;  // target statements
    // The documents of the next entries, read a group at a time (transfer/lectura_anticipada.h);
    // none: each entry's document is read by itself.
    LecturaAnticipada* anticipada = nullptr;
};

// The documents whose entries failed so far in a run, by type and code (prefix + number): a
// document that points at one of them would point at nothing, or at the wrong document, and
// be marked as sent all the same. An entry of the same document that goes through later
// takes it out.
class DocumentosFallidos {
  public:
    // The outcome of a copied entry (not one that the prefix left out).
    void anotar(const EntradaAuditoria& entrada, bool fallo);
    bool contiene(int tipo, const std::string& codigo) const {
        return documentos_.count({tipo, codigo}) != 0;
    }
    bool hayDelTipo(int tipo) const {
        const auto it = documentos_.lower_bound({tipo, std::string()});
        return it != documentos_.end() && it->first == tipo;
    }

  private:
    std::set<std::pair<int, std::string>> documentos_;
};

// A reference of the entry names a document whose own entry failed earlier in the run: the
// entry fails too, so that both go again next time. The message names the document.
class ErrorDependencia : public ErrorEntrada {
  public:
    explicit ErrorDependencia(const std::string& codigo)
        : ErrorEntrada("depende de " + codigo + ", que no se envi\xF3.") {}
};

// What a copy tells the run of the document it wrote: the id its header got in the target, or
// that an existing document was kept as it was ("Omitir"), and what its work came to.
struct HechoEntrada {
    int64_t idDestino = 0;
    bool omitida = false;
    bool diarioEscrito = false;  // offline: its statement wrote the entry's journal row as well
    AccionEntrada accion = AccionEntrada::NadaQueHacer;
};

struct OpcionesCopia {
    bool enLinea = true;       // target is the destination company itself, not a transfer file
    bool reemplazar = true;    // existing documents are replaced
    std::string fechaBloqueo;  // accounting lock date of the target, as stored

    // Where the receiver departs from the sender's online copy (the receive run sets them).
    // Annul and delete run statements on the document's key, without a look-up, and what
    // they do is no failure of the entry.
    bool anularYBorrarPorSentencia = false;
    // A 'D' entry of article rows clears the article's rows in the target first.
    bool borrarFilasArticulo = true;
    // A cash receipt row whose settled document is not found, or found without an id, gets
    // reference 0; otherwise it keeps the copied one, as payment applications do.
    bool reciboSinReferenciaEnCero = true;

    // The target's work of a document's or voucher's create or modify, and of a voucher's
    // delete, goes as one statement where its family can (see CopiarDocumento and
    // CopiarComprobante): over a slow link the entry waits on the network once. Offline the
    // creates and modifies of documents and vouchers do, with the entry's journal row
    // (`filaDiario`) in the same statement: once it stands, nothing of the entry can be undone
    // alone (see EntradaDelGrupo). Master data go statement by statement there.
    bool porBloque = false;
    // Offline: the entry's journal row, as the transfer file takes it after the document.
    const FilaLectura* filaDiario = nullptr;
    // Besides, consecutive entries whose blocks have one form (the same statement but for
    // their values) go several in one statement, each undone alone when it fails (see
    // SentenciaLote): where the destination is reached through a server, whose every request
    // waits on the network.
    bool porLotes = false;

    // The run's failed documents, which a reference may not name; none outside a run.
    const DocumentosFallidos* fallidos = nullptr;
    // Where the copy of the entry in progress says what it did; none outside a run.
    HechoEntrada* hecho = nullptr;
};

// A reference id of a row that the copy writes as the target's id of the document it names,
// as the document's family describes it from the source row.
struct ReferenciaFila {
    int posicion = -1;  // of the reference id, in the source's order of columns
    // The named document's id in the target: the first column of the first row; no text:
    // nothing is looked up and the copied id stays (offline, a header's reference travels as
    // the origin has it).
    Sql busqueda;
    // Where the look-up finds nothing: the copied id stays, or 0; `CeroSinId` also gives 0
    // for a document found without an id.
    enum class SiFalta { Copiada, Cero, CeroSinId } siFalta = SiFalta::Copiada;
    // Not empty: the code of a document whose entry failed earlier in the run, which the row
    // may not name (ErrorDependencia).
    std::string fallido;
};

// Where a family changes the generic copy of a document: the references of its header and of
// its first detail table, described from the source's rows so that both the step-by-step copy
// and the one-statement copy write them.
struct AjustesDocumento {
    // The header's reference, from the source header (the current row of qCopia); none when
    // the header names no document. Written on insert, after the new id.
    std::function<std::optional<ReferenciaFila>(ComponentesCopia& c)> referenciaEncabezado;
    // On replace the header's reference is looked up again, or else copied.
    bool buscarAlReemplazar = false;
    // Header positions that a replace leaves as the target has them.
    std::vector<int> conservarAlReemplazar;
    // The reference of a source row of the first detail table; none when it has no look-up.
    std::function<std::optional<ReferenciaFila>(const FilaLectura& fila)> referenciaDetalle;
};

// Replays one journal entry of a document made of a header and details. Returns the
// failure flag: true when an apply of the document failed.
bool CopiarDocumento(const DescriptorTipoDoc& tipo, const EntradaAuditoria& entrada,
                     const OpcionesCopia& opciones, ComponentesCopia& c,
                     const AjustesDocumento& ajustes = {});

// Before the rows of a new document go in under `id`, the id that its header took from the
// new-id view: rows of its detail tables already under that id belong to no header of the
// target (left by another program, or by a document deleted without its rows), and the new
// document would inherit them. Raises ErrorEntrada naming each such table, the id and the
// number of rows; nothing is deleted. Only rows above the header table's highest id can meet
// a new id, so they are read once per table while connected and each id checked in memory.
void ExigirDetallesLibres(const DescriptorTipoDoc& tipo, int64_t id, ComponentesCopia& c);

// The entry's work as a piece of a batch (transfer/bloque.h), where its family builds one: the
// create or modify of a document of the generic copy that fits one block. None when the entry
// goes on its own (the step-by-step copy or a block of its own does its work then, and says
// what it has to say). Reads the origin as the copy reads it.
std::optional<PiezaBloque> PiezaDocumento(const DescriptorTipoDoc& tipo,
                                          const EntradaAuditoria& entrada,
                                          const OpcionesCopia& opciones, ComponentesCopia& c);
// The families whose entries may go in batches: the generic copy of a document (its create or
// modify; annulments and deletions go on their own).
bool VaEnLotes(const EntradaAuditoria& entrada);
std::optional<PiezaBloque> PiezaDeLote(const EntradaAuditoria& entrada,
                                       const OpcionesCopia& opciones, ComponentesCopia& c);

// Hands the entry to the procedure of its type's family. A code without catalog entry reads
// and writes nothing and is no failure.
bool Despachar(const EntradaAuditoria& entrada, const OpcionesCopia& opciones, ComponentesCopia& c);

// Despachar for a run, inside the entry's savepoint in the group's transaction: a value of the
// entry that cannot stand where its statements put it (a data error of the server), an entry
// that the target cannot take as it stands (ErrorEntrada), a reference to a document that
// failed earlier in the run (ErrorDependencia), an origin read of the entry that the server
// refused or could not finish (ErrorLecturaOrigen), or a row that another user holds past the
// session's bound, fails the entry alone, like a refused apply: the message (for a held row,
// a reference or a read one that names the entry, `descripcion`) is shown and the failure
// flag returned; the caller undoes the entry. A stop request's cancellation, a lost
// connection and every other error leave here and end the run.
bool DespacharEntrada(const EntradaAuditoria& entrada, const OpcionesCopia& opciones,
                      ComponentesCopia& c, Dialogos& dialogos, const std::string& descripcion);

}  // namespace velmora
