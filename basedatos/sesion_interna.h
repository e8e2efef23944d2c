// What the files of the session layer share among themselves: not for use outside it.
#pragma once

#include <firebird/Interface.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <utility>

#include "basedatos/fb_api.h"
#include "basedatos/valor.h"
#include "basedatos/vigilancia.h"

namespace velmora::interna {

// Names as the server compares unquoted ones: without regard to case.
inline bool MismoNombre(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

// Ends a transaction where its owner goes away or gives its work up, so it never throws:
// a failure means that the server has ended it already (a lost connection). Committed or
// rolled back as asked; nothing is sent over a connection known to be lost.
inline void TerminarSinFallar(Firebird::ITransaction*& transaccion, bool confirmar,
                              Vigilada* vigilada) noexcept {
    if (!transaccion) return;
    fb::Ref<Firebird::ITransaction> t(std::exchange(transaccion, nullptr));
    if (vigilada && vigilada->perdida()) return;  // ended with the connection
    fb::TerminarSinFallar(t, vigilada, [&](Firebird::ITransaction* x, fb::Estado& st) {
        if (confirmar)
            x->commit(&st);
        else
            x->rollback(&st);
    });
}

// A transaction of the session layer's own: committed explicitly, rolled back otherwise.
class TransaccionPropia {
  public:
    TransaccionPropia(Firebird::ITransaction* t, Vigilada& vigilada) : t_(t), vigilada_(vigilada) {}
    ~TransaccionPropia() { deshacer(); }
    Firebird::ITransaction* get() const { return t_; }
    void confirmar() {
        fb::Ref<Firebird::ITransaction> t(std::exchange(t_, nullptr));
        fb::Estado st(&vigilada_);
        t.Terminar([&](Firebird::ITransaction* x) { x->commit(&st); });
    }
    void deshacer() noexcept { TerminarSinFallar(t_, false, &vigilada_); }

  private:
    Firebird::ITransaction* t_;
    Vigilada& vigilada_;
};

inline const Valor kNulo;

}  // namespace velmora::interna
