// The origin read ahead: the documents of the next journal entries, read a group at a time.
//
// A family reads an entry's document from the origin by id: its header, then each detail
// table. Read so, every entry costs its own selects, and every text blob its own requests. The
// read-ahead holds a stream of its own over the run's journal select, in the journal's own
// transaction (the same snapshot: the same rows in the same order). When a family asks for a
// select that it does not hold, it reads the next entries of the journal (a group's worth,
// from the entry in progress on) and, for the transaction of the asking query, the documents
// those entries will ask for: one select per table for all of their ids. Each document's rows
// are kept under the very statement the family asks (text and value) and served from memory
// as that select's result; the rows of entries already passed are dropped.
//
// Served rows are those the family's own select would have returned: the same transaction
// (headers in the header query's, details in the detail query's, each started at the same
// read as without the read-ahead), the same columns and fields, each document's rows in the
// order of its own select (that of the rows' storage, whether read through the id's index or
// not), and large objects as the values they are, whether their bytes came inline (as text,
// where they fit in the row) or as the object. A group select that fails is no entry's
// failure: its documents are then read one by one, the family's own way, so that an entry
// whose document cannot be read fails with exactly the error it fails with without the
// read-ahead. A stop's cancellation and a lost connection leave as they are.
//
// Covered: the documents read by id (generic documents, bank documents, several detail
// tables, documents with references, vouchers). Master data and the referenced documents'
// keys are read the family's own way.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "basedatos/sesion.h"
#include "transfer/catalogo.h"
#include "transfer/copia.h"

namespace velmora {

class LecturaAnticipada {
  public:
    // `encabezados` and `detalles`: the transactions of the copy's header and detail queries
    // (the journal's is the first); `diario`, the run's journal select; `seleccionada`, the
    // entries the run copies (none given: all).
    LecturaAnticipada(Transaccion& encabezados, Transaccion& detalles, Sql diario,
                      std::function<bool(const EntradaAuditoria&)> seleccionada = {});
    ~LecturaAnticipada();
    LecturaAnticipada(const LecturaAnticipada&) = delete;
    LecturaAnticipada& operator=(const LecturaAnticipada&) = delete;

    // The run is at this entry: what entries before it asked for goes.
    void entrada(const EntradaAuditoria& e);
    // Opens `consulta` on the rows of `sentencia` read ahead (reading ahead first when due).
    // False: not held; the caller reads it its own way.
    bool servir(Consulta& consulta, const Sql& sentencia);
    // While a batch's entries are composed, the entries it passes (the receiver's look at each
    // against the file's seal moves to it) keep what they read: those that the batch leaves
    // for later read it again from here.
    void retener(bool retener) { retener_ = retener; }
    // The entry is among those read ahead from the entry in progress on: a batch of entries
    // (transfer/bloque.h), composed before the first is done, reads them without passing it.
    bool enVentana(int64_t id) const {
        return actual_ && std::find(ventana_.begin(), ventana_.end(), id) != ventana_.end();
    }

  private:
    // A table as the read-ahead reads it: the fields of its "select *", and its group select.
    struct Forma;
    // One document's rows of a table, kept under the statement that asks for them.
    struct Leida {
        std::shared_ptr<const Forma> forma;
        std::vector<std::vector<Valor>> filas;
        Transaccion* transaccion = nullptr;
        size_t ultima = 0;  // the last entry (journal position) that asks for them
    };
    // A select an entry of the window will ask for.
    struct Pedido {
        Transaccion* transaccion;
        const std::string* tabla;
        const std::string* columnaId;
        int64_t id;
        size_t posicion;  // the entry's journal position
    };

    void llenarVentana();
    void planear(const EntradaAuditoria& e, size_t posicion);
    void leerPara(Transaccion& transaccion);
    void leerTabla(Transaccion& transaccion, const std::string& tabla, const std::string& columnaId,
                   const std::map<int64_t, size_t>& ids);
    std::shared_ptr<const Forma> forma(Transaccion& transaccion, const std::string& tabla,
                                       const std::string& columnaId);
    void olvidarAntesDe(size_t posicion);

    Transaccion& encabezados_;
    Transaccion& detalles_;
    Sql diario_;
    std::function<bool(const EntradaAuditoria&)> seleccionada_;
    std::unique_ptr<Consulta> flujo_;  // the journal, as far as it was read ahead
    bool agotada_ = false;             // nothing more to read ahead: every read its own way
    std::vector<int64_t> ventana_;     // journal ids of the entries read ahead
    size_t inicioVentana_ = 0;         // journal position of ventana_[0]
    size_t leidasDelDiario_ = 0;       // journal rows read from the stream
    std::optional<size_t> actual_;     // position of the entry in progress, in the window
    std::optional<int64_t> buscada_;   // the entry in progress, when beyond the window
    std::vector<Pedido> pedidos_;      // of the window, not read yet
    std::vector<Transaccion*> leidasEn_;
    std::unordered_map<std::string, Leida> leidas_;
    std::map<std::string, std::shared_ptr<const Forma>> formas_;
    bool retener_ = false;
};

}  // namespace velmora
