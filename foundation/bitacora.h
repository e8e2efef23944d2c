// The run logs in the installation directory: the trail of the journal entries that the
// sender visits and the log of the entries that failed to transfer.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "foundation/dialogos.h"

namespace velmora {

// Date and time of a log line, already formatted (Windows-1252 bytes).
struct MarcaTiempo {
    std::string fecha;
    std::string hora;
};
using Reloj = std::function<MarcaTiempo()>;

// Now, in the workstation's short date and long time format.
MarcaTiempo AhoraLocal();

// Asked for the installation directory before every line.
using Directorio = std::function<std::string()>;

// Appends "date,time,journal id,type,code" to the trail. Fields are bytes, written as
// they are. False when the line could not be written: it is missing, and nothing is said.
bool archivo_auditoria(const Directorio& directorio, const std::string& idAuditoria,
                       const std::string& tipo, const std::string& codigo,
                       const Reloj& reloj = AhoraLocal);
// The same, asking diraplicacion for the directory.
bool archivo_auditoria(Dialogos& dialogos, const std::string& idAuditoria, const std::string& tipo,
                       const std::string& codigo, const Reloj& reloj = AhoraLocal);

// Appends "date,time,user,message" to the error log; like the trail otherwise.
bool archivo_errores(const Directorio& directorio, const std::string& usuario,
                     const std::string& mensaje, const Reloj& reloj = AhoraLocal);
bool archivo_errores(Dialogos& dialogos, const std::string& usuario, const std::string& mensaje,
                     const Reloj& reloj = AhoraLocal);

// The logs as one run writes them, each line as above. The run goes on without a line that
// cannot be written, but the first such line of the run is said, once: through the run's
// dialogs, before the next thing they show (a question, a message, the closing message), so
// that it never waits for a person while the run holds rows of the destination.
class BitacorasCorrida {
  public:
    BitacorasCorrida(Directorio directorio, Dialogos& dialogos, Reloj reloj = AhoraLocal);
    BitacorasCorrida(const BitacorasCorrida&) = delete;
    BitacorasCorrida& operator=(const BitacorasCorrida&) = delete;

    void auditoria(const std::string& idAuditoria, const std::string& tipo,
                   const std::string& codigo);
    void errores(const std::string& usuario, const std::string& mensaje);

    // Some line of this run could not be written.
    bool incompleta() const { return incompleta_; }
    // Another notice of the same kind (the history could not be written), said the same way.
    void avisar(const std::string& aviso) { avisos_.pendientes.push_back(aviso); }
    // The run's dialogs, which say the notice of a line not written before their next call.
    Dialogos& dialogos() { return avisos_; }

  private:
    class Avisos : public Dialogos {
      public:
        explicit Avisos(Dialogos& destino) : destino_(destino) {}
        void mensaje(const std::string& texto) override;
        void error(const std::string& texto) override;
        bool confirmar(const std::string& texto) override;
        void pitido() override;
        std::vector<std::string> pendientes;  // the notices not said yet

      private:
        void decir();
        Dialogos& destino_;
    };
    void anotar(bool escrita, const std::string& archivo);

    Directorio directorio_;
    Reloj reloj_;
    bool incompleta_ = false;
    Avisos avisos_;
};

}  // namespace velmora
