// A prepared statement with its message buffers, and the conversion of values between
// those buffers and Valor. Internal to the session layer.
#pragma once

#include <firebird/Interface.h>

#include <array>
#include <string>
#include <vector>

#include "basedatos/fb_api.h"
#include "basedatos/sesion.h"

namespace velmora {

struct Mensaje {
    fb::Ref<Firebird::IMessageMetadata> metadatos;
    std::vector<Campo> campos;
    std::vector<unsigned> desplazamiento, desplazamientoNulo;
    std::vector<unsigned char> buffer;

    void describir(Firebird::IMessageMetadata* m);  // takes the reference
    unsigned cantidad() const { return unsigned(campos.size()); }
    bool conObjetosGrandes() const;
    // The value of field i of the message in `datos` (a message of this layout), or of the
    // buffer. Large objects are read through the attachment and transaction.
    Valor leer(unsigned i, const unsigned char* datos, Firebird::IAttachment* att,
               Firebird::ITransaction* tra) const;
    Valor leer(unsigned i, Firebird::IAttachment* att, Firebird::ITransaction* tra) const {
        return leer(i, buffer.data(), att, tra);
    }
    void escribir(unsigned i, const Valor& v, Firebird::IAttachment* att,
                  Firebird::ITransaction* tra);
};

class Sentencia {
  public:
    Sentencia(Firebird::IAttachment* att, Firebird::ITransaction* tra, const std::string& texto);
    ~Sentencia();
    // Frees the server's statement; never throws.
    void liberar() noexcept;

    Firebird::IStatement* get() const { return sentencia_.get(); }
    Mensaje entrada, salida;

    // Binds the values of the statement's parameters, in order, each described in its own type
    // (a text of its own length, an integer, a decimal of its own scale, a date...): the server
    // converts each to its parameter's type, as it converts a literal written in the text.
    // Executions take them until `desligar`; until then, and after, they take `entrada`. A
    // count of values other than the statement's parameters raises std::invalid_argument; no
    // values for a statement without parameters leave it to take `entrada`.
    void ligar(const std::vector<Valor>& valores, Firebird::IAttachment* att,
               Firebird::ITransaction* tra);
    void desligar() { ligada_ = false; }

    // Executes a statement without cursor.
    void ejecutar(Firebird::ITransaction* tra);
    // The same, returning the number of rows it touched (one more request to a server).
    uint64_t ejecutarContando(Firebird::ITransaction* tra);
    // Opens a cursor of a select, for rows fetched one by one into `salida.buffer`.
    fb::Ref<Firebird::IResultSet> abrirCursor(Firebird::ITransaction* tra);
    // Runs a select and hands every row's values to `fila`.
    template <class F>
    void recorrer(Firebird::IAttachment* att, Firebird::ITransaction* tra, F&& fila);
    // The same, handing every row as the server's message (of salida's layout).
    template <class F>
    void recorrerMensajes(Firebird::ITransaction* tra, F&& mensaje);

  private:
    const Mensaje& entradaEnUso() const { return ligada_ ? ligados_ : entrada; }

    std::string texto_;
    fb::Ref<Firebird::IStatement> sentencia_;
    Vigilada* vigilada_;  // of the statement's connection
    // The bound values' message, and the description it was built for (type, scale, length
    // and sub-type of each), kept while the values keep their types and lengths.
    Mensaje ligados_;
    std::vector<std::array<int, 4>> formaLigados_;
    bool ligada_ = false;
};

// Normalises a value to the kind of a field: what asignar() stores.
Valor AjustarA(const Campo& campo, const Valor& v);

template <class F>
void Sentencia::recorrerMensajes(Firebird::ITransaction* tra, F&& mensaje) {
    fb::Estado st(vigilada_);
    const Mensaje& in = entradaEnUso();
    fb::Ref<Firebird::IResultSet> cursor(sentencia_->openCursor(
        &st, tra, in.cantidad() ? in.metadatos.get() : nullptr,
        in.cantidad() ? const_cast<unsigned char*>(in.buffer.data()) : nullptr,
        salida.metadatos.get(), 0));
    try {
        while (cursor->fetchNext(&st, salida.buffer.data()) == Firebird::IStatus::RESULT_OK)
            mensaje(static_cast<const unsigned char*>(salida.buffer.data()));
    } catch (...) {
        // Closed with the failure: the statement stays prepared, and a cursor left open on it
        // would make its next use fail ("Attempt to reopen an open cursor") and hide this error.
        fb::TerminarSinFallar(cursor, vigilada_,
                              [](Firebird::IResultSet* c, fb::Estado& st) { c->close(&st); });
        throw;
    }
    cursor.Terminar([&](Firebird::IResultSet* c) { c->close(&st); });
}

template <class F>
void Sentencia::recorrer(Firebird::IAttachment* att, Firebird::ITransaction* tra, F&& fila) {
    std::vector<Valor> valores(salida.cantidad());
    recorrerMensajes(tra, [&](const unsigned char* datos) {
        for (unsigned i = 0; i < salida.cantidad(); ++i)
            valores[i] = salida.leer(i, datos, att, tra);
        fila(valores);
    });
}

}  // namespace velmora
