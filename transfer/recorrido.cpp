#include "transfer/recorrido.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <iterator>
#include <optional>
#include <set>
#include <utility>

#include "basedatos/pausa_prueba.h"
#include "foundation/diario.h"
#include "foundation/errores.h"
#include "transfer/bloque.h"
#include "transfer/corrida.h"
#include "transfer/grupo.h"
#include "transfer/lectura_anticipada.h"

namespace velmora {

namespace {

using Cronometro = std::chrono::steady_clock;

// A stop request cancels the operation in progress on its connection; one that arrives just
// as the operation ends may fall on the next one instead. The work that follows a stop
// (undoing the entry, committing the group, the marks) is done again once when so.
template <class F>
void SinCancelacion(F&& trabajo) {
    try {
        trabajo();
    } catch (const ErrorBaseDatos& error) {
        if (!error.esCancelacion()) throw;
        trabajo();
    }
}

// An entry done and waiting for its mark: its journal id, and whether it was copied or only
// left out by the prefix.
struct Pendiente {
    int64_t id;
    bool copiada;
};

// The entries of an offline send waiting for the end of the run for their marks, in the
// order they were done. Each is kept as the variable-length difference from the id before
// (with its copied bit), about a byte an entry, so that a long send does not hold its journal
// in memory.
class MarcasPendientes {
  public:
    void agregar(const Pendiente& p) {
        const uint64_t diferencia = uint64_t(p.id - anterior_);
        anterior_ = p.id;
        // Zigzag: a journal read by date may go back in id.
        uint64_t v = (diferencia << 1) ^ (0 - (diferencia >> 63));
        v = (v << 1) | (p.copiada ? 1 : 0);
        do {
            const uint8_t siete = uint8_t(v & 0x7F);
            v >>= 7;
            bytes_.push_back(uint8_t(siete | (v ? 0x80 : 0)));
        } while (v);
    }

    // Hands the entries to `lote`, in order and `tamano` at a time, and forgets them.
    template <class F>
    void vaciar(size_t tamano, F&& lote) {
        // Taken out first: entries already handed out are not handed out again, should a
        // batch fail and the list be emptied once more.
        const std::vector<uint8_t> bytes = std::move(bytes_);
        bytes_ = {};
        anterior_ = 0;
        std::vector<Pendiente> tramo;
        int64_t id = 0;
        for (size_t i = 0; i < bytes.size();) {
            uint64_t v = 0;
            for (int corrimiento = 0;; corrimiento += 7) {
                const uint8_t b = bytes[i++];
                v |= uint64_t(b & 0x7F) << corrimiento;
                if (!(b & 0x80)) break;
            }
            const uint64_t zigzag = v >> 1;
            id += int64_t((zigzag >> 1) ^ (0 - (zigzag & 1)));
            tramo.push_back({id, bool(v & 1)});
            if (tramo.size() == tamano) {
                lote(tramo);
                tramo.clear();
            }
        }
        if (!tramo.empty()) lote(tramo);
    }

  private:
    std::vector<uint8_t> bytes_;
    int64_t anterior_ = 0;
};

// The dialogs of the entry in progress: what it has to say (a refused apply, another user's
// lock) is held until its group is committed or undone, so that no row stays locked while a
// person reads it; questions are put after the group's commit and are never held.
class AvisosRetenidos : public Dialogos {
  public:
    explicit AvisosRetenidos(Dialogos& destino) : destino_(destino) {}

    void mensaje(const std::string& texto) override { dar(Llamada::Mensaje, texto); }
    void error(const std::string& texto) override { dar(Llamada::Error, texto); }
    void pitido() override { dar(Llamada::Pitido, {}); }
    bool confirmar(const std::string& texto) override {
        soltar();
        return destino_.confirmar(texto);
    }

    void retener() { reteniendo_ = true; }
    bool hayRetenidos() const { return !retenidos_.empty(); }
    // The first text held: what the entry in progress said of its failure (the server's
    // message of a refused apply comes first).
    std::string primerTexto() const {
        for (const auto& [llamada, texto] : retenidos_)
            if (llamada != Llamada::Pitido && !texto.empty()) return texto;
        return {};
    }
    // Shows what was held, in order, and stops holding.
    void soltar() {
        reteniendo_ = false;
        std::vector<std::pair<Llamada, std::string>> retenidos = std::move(retenidos_);
        retenidos_.clear();
        for (const auto& [llamada, texto] : retenidos) mostrar(llamada, texto);
    }

  private:
    enum class Llamada { Mensaje, Error, Pitido };
    void dar(Llamada llamada, const std::string& texto) {
        if (reteniendo_) retenidos_.emplace_back(llamada, texto);
        else mostrar(llamada, texto);
    }
    void mostrar(Llamada llamada, const std::string& texto) {
        switch (llamada) {
            case Llamada::Mensaje:
                return destino_.mensaje(texto);
            case Llamada::Error:
                return destino_.error(texto);
            case Llamada::Pitido:
                return destino_.pitido();
        }
    }

    Dialogos& destino_;
    bool reteniendo_ = false;
    std::vector<std::pair<Llamada, std::string>> retenidos_;
};

}  // namespace

MarcasDiario::MarcasDiario(Transaccion& transaccion, Consulta& sentencia, int esperaBloqueo)
    : transaccion_(transaccion), sentencia_(sentencia), esperaBloqueo_(esperaBloqueo) {}

bool MarcasDiario::marcarEnUna(const std::vector<int64_t>& ids, int espera) {
    transaccion_.opciones(OpcionesLecturaConfirmada(espera));
    try {
        sentencia_.texto(diario::Marcar(ids));
        sentencia_.ejecutar();
        transaccion_.confirmar();
        return true;
    } catch (const ErrorBaseDatos& error) {
        transaccion_.deshacer();
        if (!error.esBloqueo() && !error.esCancelacion()) throw;
        return false;
    }
}

std::vector<int64_t> MarcasDiario::marcar(const std::vector<int64_t>& ids) {
    std::vector<int64_t> sinMarcar;
    // A group's worth per statement: the server takes a list of limited length, and a
    // statement of one length is prepared once.
    for (size_t desde = 0; desde < ids.size(); desde += kEntradasPorGrupo) {
        const std::vector<int64_t> tramo(
            ids.begin() + desde, ids.begin() + std::min(ids.size(), desde + kEntradasPorGrupo));
        if (marcarEnUna(tramo, esperaBloqueo_)) continue;
        // Some row is held: each on its own, without waiting again, to find which.
        for (int64_t id : tramo)
            if (!marcarEnUna({id}, -1)) sinMarcar.push_back(id);
    }
    return sinMarcar;
}

EntradaAuditoria MarcasDiario::entrada(int64_t id) {
    sentencia_.texto(diario::Entrada(id));
    sentencia_.abrir();
    EntradaAuditoria e;
    if (!sentencia_.fin()) e = EntradaAuditoria::Leer(sentencia_);
    e.id = id;
    sentencia_.cerrar();
    transaccion_.confirmar();
    return e;
}

int ContarDiario(Consulta& consulta, const Sql& seleccion) {
    consulta.texto(diario::Conteo(seleccion));
    consulta.abrir();
    const int cantidad = int(consulta.valor(0).comoEntero());
    consulta.cerrar();
    return cantidad;
}

namespace {

// The history's reasons of entries that a stop or a lost connection left undone.
const char kDetenidaEnCurso[] =
    "Proceso interrumpido: detenido por el usuario; la entrada no qued\xF3 hecha.";
// An offline entry whose file was left without its seal: the receiver refuses that file.
const char kSinSellar[] =
    "El archivo de env\xEDo qued\xF3 sin sellar: la entrada queda sin marcar y se enviar\xE1 de "
    "nuevo.";
const char kNoHecha[] = "La entrada no qued\xF3 hecha.";
const char kSinMarca[] =
    "Se perdi\xF3 la conexi\xF3n con el origen antes de marcarla: queda sin marcar y se "
    "enviar\xE1 de nuevo.";

// Why a group is committed.
enum class Cierre {
    Lleno,          // kEntradasPorGrupo entries
    Viejo,          // open for kDuracionGrupo
    AntesDeHablar,  // an entry failed or has something to say: read with no row held
    AlFinal,        // the journal is done, or the run was stopped
    TrasUnError,    // an error ends the run: the finished entries stay
};

// The loop over the journal: its state and its steps. One object per run.
class RecorridoDiario {
  public:
    explicit RecorridoDiario(Recorrido& r)
        : r_(r),
          grupo_(r.destino),
          avisos_(r.dialogos),
          // The apply-error hooks fire inside the entry: for the loop they speak through the
          // entry's held dialogs.
          ganchosDestino_(r.copia.cDestino, avisos_),
          ganchosIdfact_(r.copia.cIdfact, avisos_),
          opciones_(r.opciones) {
        opciones_.fallidos = &fallidos_;
        opciones_.hecho = &hecho_;
        // Offline the entry's journal row follows its copy into the file: in a document's
        // statement, or after the copy statement by statement, under the entry's savepoint
        // (see copiar). Its entries go one by one.
        if (r_.copiarAuditoria) opciones_.filaDiario = &r_.qAuditor;
        opciones_.porLotes = opciones_.porLotes && opciones_.porBloque && !r_.copiarAuditoria;
    }

    ConteoRecorrido recorrer() {
        if (r_.detencion) r_.detencion->empezar();
        try {
            while (true) {
                if (r_.detencion && r_.detencion->solicitada()) {
                    conteo_.interrumpido = true;
                    break;
                }
                std::optional<Devuelta> e = tomar();
                if (!e) break;
                if (!e->sola && loteable(e->entrada)) {
                    if (!visitarLote(std::move(*e))) break;
                } else if (!visitar(e->entrada, e->comprobada)) {
                    break;
                }
            }
            cerrarGrupo(Cierre::AlFinal);
            PausaDePrueba("final");
        } catch (const ErrorConexionPerdida& perdida) {
            perderConexion(perdida);
        } catch (const ErrorBaseDatos& error) {
            if (!error.esCancelacion() || !r_.detencion || !r_.detencion->solicitada()) {
                anotarEnCurso(error.what());
                conservarTerminadas();
                throw;
            }
            // Stopped in the middle of an entry, which was undone whole as it went: the
            // finished ones stay.
            // Known before the group's close: the step before the marks seals a stopped send.
            conteo_.interrumpido = true;
            anotarEnCurso(kDetenidaEnCurso);
            cerrarGrupo(Cierre::AlFinal);
            avisos_.soltar();
        } catch (const std::exception& error) {
            anotarEnCurso(error.what());
            conservarTerminadas();
            throw;
        } catch (...) {
            conservarTerminadas();
            throw;
        }
        return conteo_;
    }

  private:
    // The read-ahead keeps what the entries of a batch read while they are composed.
    class Retencion {
      public:
        explicit Retencion(LecturaAnticipada* a) : a_(a) {
            if (a_) a_->retener(true);
        }
        ~Retencion() { soltar(); }
        void soltar() {
            if (a_) a_->retener(false);
            a_ = nullptr;
        }

      private:
        LecturaAnticipada* a_;
    };

    // An entry read from the journal, or handed back by a batch that did not do it: with its
    // piece when it was composed, and `sola` when it is to go on its own.
    struct Devuelta {
        EntradaAuditoria entrada;
        std::optional<PiezaBloque> pieza{};
        bool sola = false;
        bool comprobada = false;  // the receiver's look found it whole
    };

    // The next entry: those handed back first, then the journal's. The journal stays on the
    // entry taken from it while it is done (offline its row is copied from there).
    std::optional<Devuelta> tomar() {
        if (!devueltas_.empty()) {
            Devuelta d = std::move(devueltas_.front());
            devueltas_.pop_front();
            return d;
        }
        if (avanzar_) r_.qAuditor.siguiente();
        avanzar_ = false;
        if (r_.qAuditor.fin()) return std::nullopt;
        avanzar_ = true;
        return Devuelta{EntradaAuditoria::Leer(r_.qAuditor)};
    }
    // Hands entries back, in order, ahead of those handed back before.
    void devolver(std::vector<Devuelta> entradas) {
        for (auto it = entradas.rbegin(); it != entradas.rend(); ++it)
            devueltas_.push_front(std::move(*it));
    }

    // An entry visited: its trail line, the count, the progress.
    void contar(const EntradaAuditoria& e) {
        if (r_.trazar && !r_.simular) r_.trazar(e);
        ++conteo_.visitadas;
        r_.progreso.avanzar();
    }

    // The run ends in this entry, taken from the journal but not yet visited: it is counted,
    // and it is the one in progress for the line and the history of the error.
    void terminaEn(const EntradaAuditoria& e) {
        contar(e);
        enCurso_ = e;
        tipoEnCurso_ = TipoSeleccionado(e, r_.tipos);
    }

    // An entry that may go in a batch: a selected create or modify of a family that builds
    // pieces.
    bool loteable(const EntradaAuditoria& e) const {
        if (!opciones_.porLotes || !VaEnLotes(e)) return false;
        const TipoDocumento* tipo = TipoSeleccionado(e, r_.tipos);
        return tipo && !FiltradaPorPrefijo(e, r_.prefijo);
    }

    // The entry's piece of a batch, composed where it has none yet; false: it goes on its own.
    bool componer(Devuelta& d) {
        if (d.pieza) return true;
        try {
            if (r_.comprobarEntrada && !d.comprobada) {
                if (!r_.comprobarEntrada(d.entrada).empty()) return false;
                d.comprobada = true;
            }
            d.pieza = PiezaDeLote(d.entrada, opciones_, r_.copia);
        } catch (const ErrorBaseDatos& error) {
            // Its own way gives the entry's message; a stop or a lost connection ends the run
            // in this entry, as its own read would.
            if (error.esCancelacion() || error.esConexionPerdida() ||
                dynamic_cast<const ErrorConexionPerdida*>(&error)) {
                terminaEn(d.entrada);
                throw;
            }
            return false;
        }
        return d.pieza.has_value();
    }

    // Consecutive entries of one form, from `primera` on, as many as a batch of the sizes in
    // kTamanosLote takes and the open group has room for, done by one statement; each entry
    // then counts as it would alone. The first that failed or that its block left to the
    // step-by-step copy goes next on its own, the way it goes without batches, which gives
    // today's message and question; the entries after it, which did not run, come after it.
    // False: the run stops here.
    bool visitarLote(Devuelta primera) {
        if (r_.copia.anticipada && !primera.pieza) r_.copia.anticipada->entrada(primera.entrada);
        if (!componer(primera)) {
            primera.sola = true;
            devolver({std::move(primera)});
            return true;
        }
        std::vector<Devuelta> lote;
        lote.push_back(std::move(primera));
        Retencion retencion(r_.copia.anticipada);
        const size_t cabida = size_t(kEntradasPorGrupo) - enGrupo_.size();
        while (lote.size() < std::min<size_t>(size_t(kTamanosLote[0]), cabida)) {
            std::optional<Devuelta> d = tomar();
            if (!d) break;
            const EntradaAuditoria& e = d->entrada;
            const bool enLaVentana =
                d->pieza || !r_.copia.anticipada || r_.copia.anticipada->enVentana(e.id);
            if (d->sola || !loteable(e) || e.tipo != lote.front().entrada.tipo || !enLaVentana) {
                devolver({std::move(*d)});
                break;
            }
            if (!componer(*d)) {
                d->sola = true;
                devolver({std::move(*d)});
                break;
            }
            if (d->pieza->forma != lote.front().pieza->forma) {
                devolver({std::move(*d)});
                break;
            }
            lote.push_back(std::move(*d));
        }
        retencion.soltar();
        // Fewer than a batch takes: the first goes on its own, as without batches.
        const size_t tamano = tamanoLote(*lote.front().pieza, lote.size());
        if (tamano < 2) {
            lote.front().sola = true;
            devolver(std::move(lote));
            return true;
        }
        devolver(std::vector<Devuelta>(std::make_move_iterator(lote.begin() + tamano),
                                       std::make_move_iterator(lote.end())));
        lote.resize(tamano);

        if (enGrupo_.empty()) abierto_ = Cronometro::now();
        std::optional<std::vector<std::vector<Valor>>> filas;
        {
            EntradaDelGrupo entrada(grupo_);
            try {
                SolicitudDetencion::Espera espera(r_.detencion, r_.destino);
                filas = ejecutarLote(lote);
                entrada.confirmar();
            } catch (...) {
                // The statement left nothing: the run ends as it would in its first entry.
                terminaEn(lote.front().entrada);
                throw;
            }
        }
        // Refused whole: each goes on its own, for its own message.
        if (!filas || filas->empty()) {
            for (Devuelta& d : lote) d.sola = true;
            devolver(std::move(lote));
            return true;
        }
        size_t hechas = 0;
        for (; hechas < filas->size(); ++hechas) {
            const std::vector<Valor>& fila = (*filas)[hechas];
            HechoEntrada hecho;
            if (!AnotarBloque(fila, &hecho) || fila.back().comoEntero() == kBloqueFallido) {
                lote[hechas].sola = true;
                break;
            }
            hechaEnLote(lote[hechas].entrada, hecho);
        }
        devolver(std::vector<Devuelta>(std::make_move_iterator(lote.begin() + hechas),
                                       std::make_move_iterator(lote.end())));
        if (int(enGrupo_.size()) >= kEntradasPorGrupo)
            cerrarGrupo(Cierre::Lleno);
        else if (Cronometro::now() - abierto_ >= kDuracionGrupo)
            cerrarGrupo(Cierre::Viejo);
        return !conteo_.detenido;
    }

    // The largest size of a batch that the entries fill and that the server took; 0: none.
    size_t tamanoLote(const PiezaBloque& pieza, size_t entradas) const {
        for (int tamano : kTamanosLote)
            if (size_t(tamano) <= entradas && TamanoLote(pieza, tamano) == tamano &&
                !rechazados_.count({pieza.forma, tamano}))
                return size_t(tamano);
        return 0;
    }

    std::optional<std::vector<std::vector<Valor>>> ejecutarLote(const std::vector<Devuelta>& lote) {
        std::vector<PiezaBloque> piezas;
        for (const Devuelta& d : lote) piezas.push_back(*d.pieza);
        auto filas = EjecutarLote(r_.destino, SentenciaLote(piezas));
        // A size that the server does not take (too large a request) is not tried again.
        if (!filas) rechazados_.insert({lote.front().pieza->forma, int(lote.size())});
        return filas;
    }

    // An entry that its batch did: what visitar does for an entry done.
    void hechaEnLote(const EntradaAuditoria& e, const HechoEntrada& hecho) {
        contar(e);
        PausaDePrueba("entrada");
        fallidos_.anotar(e, false);
        hecha(e, hecho, false);
    }

    // An entry done, in its open group: its counts, its report line and its history.
    void hecha(const EntradaAuditoria& e, const HechoEntrada& hecho, bool filtrada) {
        ++(filtrada ? conteo_.noSeleccionadas : conteo_.copiadas);
        if (!filtrada) informar(e, hecho.omitida ? AccionEntrada::Conservado : hecho.accion);
        if (filtrada) {
            anotar(e, kEntradaNoSeleccionada);
        } else if (hecho.omitida) {
            ++conteo_.omitidas;
            anotar(e, kEntradaOmitida);
        } else {
            // Offline the document is in the transfer file: its id comes with its reception.
            // A dry run's ids went with its rollback.
            anotar(e, r_.copiada,
                   opciones_.enLinea && hecho.idDestino && !r_.simular
                       ? std::optional(hecho.idDestino)
                       : std::nullopt);
        }
        enGrupo_.push_back({e.id, !filtrada});
    }

    // One selected entry, then its group closed when it is due (`comprobada`: the receiver's
    // look at it was taken already). False: the run stops here.
    bool visitar(const EntradaAuditoria& e, bool comprobada = false) {
        contar(e);
        const TipoDocumento* tipo = TipoSeleccionado(e, r_.tipos);
        const bool filtrada = tipo && FiltradaPorPrefijo(e, r_.prefijo);
        if (!tipo || (filtrada && !r_.marcas)) {
            ++conteo_.noSeleccionadas;
            anotar(e, kEntradaNoSeleccionada);
            return true;
        }
        if (enGrupo_.empty()) abierto_ = Cronometro::now();
        // What the entry has to say waits for its group's commit.
        avisos_.retener();
        hecho_ = {};
        enCurso_ = e;
        const bool fallo = copiar(e, *tipo, filtrada, comprobada);
        enCurso_.reset();
        PausaDePrueba("entrada");
        if (!filtrada) fallidos_.anotar(e, fallo);

        if (!fallo) {
            hecha(e, hecho_, filtrada);
            if (avisos_.hayRetenidos())
                cerrarGrupo(Cierre::AntesDeHablar);
            else if (int(enGrupo_.size()) >= kEntradasPorGrupo)
                cerrarGrupo(Cierre::Lleno);
            else if (Cronometro::now() - abierto_ >= kDuracionGrupo)
                cerrarGrupo(Cierre::Viejo);
            avisos_.soltar();
            return !conteo_.detenido;
        }

        // Nothing of the entry is left; the entries before it are committed before the person
        // reads what went wrong and is asked.
        const std::string razon = avisos_.primerTexto();
        anotar(e, kEntradaFallida, std::nullopt, razon.empty() ? MensajeFallo(e, *tipo) : razon);
        informar(e, AccionEntrada::Fallido, razon.empty() ? MensajeFallo(e, *tipo) : razon);
        cerrarGrupo(Cierre::AntesDeHablar);
        avisos_.soltar();
        if (conteo_.detenido) return false;
        const std::string mensaje = MensajeFallo(e, *tipo);
        if (r_.mostrarFallo) r_.dialogos.mensaje(mensaje);
        registrarFallo(mensaje, true);
        return !conteo_.detenido;
    }

    // The entry's work, behind its savepoint in the group: confirmed, or undone whole (also
    // when an error leaves here). Returns the failure flag.
    bool copiar(const EntradaAuditoria& e, const TipoDocumento& tipo, bool filtrada,
                bool comprobada) {
        EntradaDelGrupo entrada(grupo_);
        try {
            // A stop request cuts the waits on the destination short, the undo's included.
            SolicitudDetencion::Espera espera(r_.detencion, r_.destino);
            bool fallo = false;
            if (!filtrada && r_.comprobarEntrada && !comprobada) {
                const std::string motivo = r_.comprobarEntrada(e);
                if (!motivo.empty()) {
                    avisos_.mensaje("Error transmitiendo " + tipo.nombre + " " + e.codigo + ": " +
                                    motivo);
                    fallo = true;
                }
            }
            if (!filtrada && !fallo)
                fallo =
                    DespacharEntrada(e, opciones_, r_.copia, avisos_, tipo.nombre + " " + e.codigo);
            if (!fallo && r_.copiarAuditoria && !hecho_.diarioEscrito && r_.copiarAuditoria())
                fallo = true;
            if (fallo)
                entrada.deshacer();
            else
                entrada.confirmar();
            return fallo;
        } catch (const ErrorConexionPerdida&) {
            tipoEnCurso_ = &tipo;
            throw;
        }
    }

    // Commits the group, then marks its entries: online at once, offline at the end of the
    // run (the next send lays the transfer file out anew, so an entry may be marked only once
    // its file is whole). A close before the person is spoken to may ask.
    // Its history follows: what was committed and marked, and what failed.
    void cerrarGrupo(Cierre cierre) {
        confirmarYMarcar(cierre);
        if (r_.historial) r_.historial->grupoHecho();
    }

    void confirmarYMarcar(Cierre cierre) {
        const bool preguntar =
            cierre == Cierre::Lleno || cierre == Cierre::Viejo || cierre == Cierre::AntesDeHablar;
        const bool final = cierre == Cierre::AlFinal || cierre == Cierre::TrasUnError;
        if (r_.antesDeConfirmar && !enGrupo_.empty()) r_.antesDeConfirmar();
        PausaDePrueba("confirmacion");
        // A dry run keeps its one transaction, rolled back when the group goes.
        if (!r_.simular) SinCancelacion([&] { grupo_.confirmar(); });
        std::vector<Pendiente> hechas = std::move(enGrupo_);
        enGrupo_.clear();
        if (!r_.marcas || r_.simular) return;
        if (!r_.marcarAlFinal) {
            try {
                marcar(hechas, preguntar);
            } catch (const ErrorConexionPerdida&) {
                // In the destination, but without their marks: they go again next time.
                descontar(hechas);
                for (const Pendiente& h : hechas)
                    if (EntradaHistorial* a = anotada(h.id); a && h.copiada)
                        a->motivo = kSinMarca;
                throw;
            }
            return;
        }
        for (const Pendiente& h : hechas) porMarcar_.agregar(h);
        if (!final) return;
        if (r_.antesDeMarcar) {
            // Once: a failure here ends the run, whose error path comes back through.
            if (pasoFinal_ == PasoFinal::Fallido) return;
            if (pasoFinal_ == PasoFinal::Pendiente) {
                try {
                    r_.antesDeMarcar(cierre == Cierre::TrasUnError ? FinRecorrido::Error
                                     : conteo_.detenido || conteo_.interrumpido
                                         ? FinRecorrido::Detenido
                                         : FinRecorrido::Terminado);
                } catch (...) {
                    pasoFinal_ = PasoFinal::Fallido;
                    olvidarPendientes();
                    throw;
                }
                pasoFinal_ = PasoFinal::Hecho;
            }
        }
        marcarPendientes(preguntar);
    }

    // The entries waiting for their marks will not get them: they count as not done, and the
    // history says why.
    void olvidarPendientes() {
        porMarcar_.vaciar(size_t(kEntradasPorGrupo) * 16, [&](const std::vector<Pendiente>& lote) {
            descontar(lote);
            if (!r_.historial) return;
            for (const Pendiente& h : lote)
                if (h.copiada)
                    r_.historial->corregir(
                        {0, h.id, 0, {}, {}, kEntradaFallida, std::nullopt, kSinSellar});
        });
    }

    void marcarPendientes(bool preguntar) {
        porMarcar_.vaciar(size_t(kEntradasPorGrupo) * 16,
                          [&](const std::vector<Pendiente>& lote) { marcar(lote, preguntar); });
    }

    // Marks committed entries; one whose mark another user holds fails (it stays unmarked and
    // is sent again next time). Its journal row is read again for the message: the entries
    // waiting for their marks are kept as ids only.
    void marcar(const std::vector<Pendiente>& hechas, bool preguntar) {
        std::vector<int64_t> ids;
        for (const Pendiente& h : hechas) ids.push_back(h.id);
        std::vector<int64_t> sinMarcar;
        {
            SolicitudDetencion::Espera espera(r_.detencion, r_.marcas->conexion());
            sinMarcar = r_.marcas->marcar(ids);
        }
        for (const Pendiente& h : hechas) {
            if (std::find(sinMarcar.begin(), sinMarcar.end(), h.id) == sinMarcar.end()) continue;
            if (h.copiada)
                --conteo_.copiadas;
            else
                --conteo_.noSeleccionadas;
            const EntradaAuditoria e = r_.marcas->entrada(h.id);
            const TipoDocumento* tipo = TipoSeleccionado(e, r_.tipos);
            const std::string mensaje =
                tipo ? MensajeFallo(e, *tipo) : "Error transmitiendo " + e.codigo;
            const std::string razon = mensaje + ": la entrada " + std::to_string(h.id) +
                                      " del diario est\xE1 siendo modificada por otro usuario; "
                                      "queda sin marcar y se enviar\xE1 de nuevo.";
            if (r_.historial)
                r_.historial->corregir(
                    {0, e.id, e.tipo, e.operacion, e.codigo, kEntradaFallida, std::nullopt, razon});
            r_.dialogos.mensaje(razon);
            registrarFallo(mensaje, preguntar && !conteo_.detenido);
        }
    }

    // A failed entry's sequence: its line in ERRORES.TXT, then the question.
    void registrarFallo(const std::string& mensaje, bool preguntar) {
        ++conteo_.fallidas;
        if (!r_.simular) r_.bitacoras.errores(r_.usuario, mensaje);
        if (preguntar && !r_.dialogos.confirmar(mensaje + ". Continuar?")) conteo_.detenido = true;
    }

    // Entries done but left unmarked by a lost connection count as not done.
    void descontar(const std::vector<Pendiente>& hechas) {
        for (const Pendiente& h : hechas) {
            if (!h.copiada) continue;
            --conteo_.copiadas;
            if (EntradaHistorial* a = anotada(h.id); a && a->resultado == kEntradaOmitida)
                --conteo_.omitidas;
        }
    }

    void informar(const EntradaAuditoria& e, AccionEntrada accion, const std::string& motivo = {}) {
        if (r_.informe)
            r_.informe->push_back({e.id, e.tipo, e.operacion, e.codigo, accion, motivo});
    }

    // What the history gets of an entry visited.
    void anotar(const EntradaAuditoria& e, const std::string& resultado,
                std::optional<int64_t> idDestino = std::nullopt, const std::string& motivo = {}) {
        if (r_.historial)
            r_.historial->anotar(
                {0, e.id, e.tipo, e.operacion, e.codigo, resultado, idDestino, motivo});
    }
    EntradaHistorial* anotada(int64_t id) {
        return r_.historial ? r_.historial->anotada(id) : nullptr;
    }
    // The entry in progress when an error or a stop ended the run: undone whole.
    void anotarEnCurso(const std::string& motivo) noexcept {
        try {
            if (enCurso_) anotar(*enCurso_, kEntradaFallida, std::nullopt, motivo);
            enCurso_.reset();
        } catch (...) {
        }
    }

    // The run ends on an error: the finished entries are kept, provided that the entry in
    // progress could be undone (the group refuses its commit otherwise, and goes whole).
    void conservarTerminadas() noexcept {
        try {
            cerrarGrupo(Cierre::TrasUnError);
        } catch (...) {
        }
        try {
            avisos_.soltar();
        } catch (...) {
        }
    }

    // Nothing more goes on a lost connection. The destination's group went with its
    // transaction (or goes now, rolled back); offline the finished groups are in the file,
    // and their marks follow when the origin can still take them.
    void perderConexion(const ErrorConexionPerdida& perdida) noexcept {
        // The open group went with the destination's transaction: its entries are not done.
        const std::vector<Pendiente> deshechas = enGrupo_;
        descontar(enGrupo_);
        enGrupo_.clear();
        auto anotarDeshechas = [&](const std::string& motivo) {
            for (const Pendiente& h : deshechas)
                if (EntradaHistorial* a = anotada(h.id)) {
                    a->resultado = h.copiada ? kEntradaFallida : a->resultado;
                    a->idDestino.reset();
                    a->motivo = motivo;
                }
        };
        try {
            // With a step before the marks (the seal), nothing is marked: it cannot be taken
            // with a connection gone, and the file stays unfinished.
            if (r_.antesDeMarcar)
                olvidarPendientes();
            else if (r_.marcas && r_.marcarAlFinal && !r_.marcas->conexion().vigilada().perdida())
                marcarPendientes(false);
        } catch (...) {
            // the origin went too: those entries stay unmarked, and go again
        }
        try {
            avisos_.soltar();
            if (perdida.porDetencion()) {
                conteo_.interrumpido = true;
                anotarDeshechas(kDetenidaEnCurso);
                anotarEnCurso(kDetenidaEnCurso);
                return;
            }
            conteo_.conexionPerdida = TextoConexionPerdida(perdida);
            anotarDeshechas(conteo_.conexionPerdida + " " + kNoHecha);
            if (enCurso_ && tipoEnCurso_) {
                ++conteo_.fallidas;
                const std::string mensaje =
                    MensajeFallo(*enCurso_, *tipoEnCurso_) + ": " + conteo_.conexionPerdida;
                if (!r_.simular) r_.bitacoras.errores(r_.usuario, mensaje);
                anotarEnCurso(mensaje);
            }
        } catch (...) {
        }
    }

    Recorrido& r_;
    ConteoRecorrido conteo_;
    GrupoEntradas grupo_;
    AvisosRetenidos avisos_;
    GanchosPrestados ganchosDestino_, ganchosIdfact_;
    // The documents whose entries failed so far: an entry that points at one of them fails too.
    DocumentosFallidos fallidos_;
    OpcionesCopia opciones_;
    std::vector<Pendiente> enGrupo_;  // the entries done in the open group
    Cronometro::time_point abierto_{};
    MarcasPendientes porMarcar_;  // committed, their marks waiting for the end (offline)
    // The step before the offline marks: not taken yet, taken, or failed (no marks then).
    enum class PasoFinal { Pendiente, Hecho, Fallido };
    PasoFinal pasoFinal_ = PasoFinal::Pendiente;
    HechoEntrada hecho_;  // what the copy of the entry in progress did
    // The entry in progress, for the line of a connection lost under it and for the history.
    std::optional<EntradaAuditoria> enCurso_;
    const TipoDocumento* tipoEnCurso_ = nullptr;
    // Entries read ahead of the journal by a batch and not done by it, to go first.
    std::deque<Devuelta> devueltas_;
    bool avanzar_ = false;  // the journal is on an entry already taken
    // Forms and sizes of batches that the server refused.
    std::set<std::pair<std::string, int>> rechazados_;
};

}  // namespace

ConteoRecorrido RecorrerDiario(Recorrido& r) {
    return RecorridoDiario(r).recorrer();
}

std::string MensajeConcluido(const std::string& texto, const ConteoRecorrido& conteo,
                             const std::string& copiadas, const std::string& archivoErrores) {
    std::string m = texto + "\n\nEntradas visitadas: " + std::to_string(conteo.visitadas) + "\n" +
                    copiadas + ": " + std::to_string(conteo.copiadas) +
                    "\nFallidas: " + std::to_string(conteo.fallidas);
    if (conteo.fallidas > 0 && !archivoErrores.empty()) m += " (ver " + archivoErrores + ")";
    m += "\nNo seleccionadas: " + std::to_string(conteo.noSeleccionadas);
    if (conteo.interrumpido) m += "\nProceso interrumpido: detenido por el usuario.";
    if (!conteo.conexionPerdida.empty()) m += "\nProceso interrumpido: " + conteo.conexionPerdida;
    return m;
}

}  // namespace velmora
