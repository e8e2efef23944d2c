#include "envio/corrida_envio.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>

#include <signal.h>
#include <unistd.h>

#include "basedatos/sql.h"
#include "foundation/bitacora.h"
#include "foundation/diario.h"
#include "foundation/historial.h"
#include "foundation/inicio_sesion.h"
#include "foundation/reclamo.h"
#include "foundation/ubicaciones.h"
#include "transfer/copia.h"
#include "transfer/corrida.h"
#include "transfer/familias.h"
#include "transfer/historial_corrida.h"
#include "transfer/lectura_anticipada.h"
#include "transfer/recorrido.h"
#include "transfer/sello.h"

namespace velmora {

ComponentesEnvio::ComponentesEnvio(Componente* propietario)
    : pDestino(propietario, "PDestino"),
      pIdfact(propietario, "PIdfact"),
      pBorrar(propietario, "PBorrar"),
      cDestino(propietario, "CDestino", pDestino, dbEnvio),
      cIdfact(propietario, "CIdfact", pIdfact, dbEnvio),
      cBorrar(propietario, "CBorrar", pBorrar, dbEnvio) {}

namespace {

const char kSinPlantilla[] = "No se pudo copiar la base de datos para el envio.";
const char kMismaCompania[] =
    "La compa\xF1\xED"
    "a origen y la compa\xF1\xED"
    "a destino son la misma base de datos: no se env\xED"
    "a nada.";
const char kConcluido[] =
    "Proceso de envio de informaci\xF3n conclu\xED"
    "do.";

// The transfer file keeps every visited entry's journal row; a row it refuses makes the
// entry fail, or the entry would be marked sent while the receiver never sees it.
bool CopiarAuditoria(const Consulta& qauditor, ConjuntoEditable& cdestino) {
    cdestino.cerrar();
    cdestino.texto(diario::kTabla);
    cdestino.abrir();
    cdestino.insertar();
    CopiarCampos(qauditor, cdestino, 0);
    cdestino.publicar();
    const bool fallo = cdestino.aplicar() != 0;
    cdestino.cerrar();
    return fallo;
}

const char kNoSeAparto[] =
    "No se pudo guardar aparte el archivo de env\xEDo anterior, que no consta como recibido: ";

// Closes the seal's session after a failure; never throws.
void CerrarSello(ComponentesEnvio& c) noexcept {
    try {
        c.trsello.deshacer();
    } catch (...) {
    }
    try {
        c.dbSello.desconectar();
    } catch (...) {
    }
}

std::vector<int64_t> IdsDelArchivo(Transaccion& archivo) {
    Consulta q(archivo, "QIds");
    q.texto(diario::kIdsArchivo);
    q.abrir();
    std::vector<int64_t> ids;
    for (; !q.fin(); q.siguiente()) ids.push_back(q.valor(0).comoEntero());
    q.cerrar();
    return ids;
}

// Takes entries back to unsent in the origin, committed before anything else goes on.
void Desmarcar(ComponentesEnvio& c, const std::vector<int64_t>& ids, int esperaBloqueo) {
    c.trmarcas.opciones(OpcionesLecturaConfirmada(esperaBloqueo));
    try {
        for (size_t desde = 0; desde < ids.size(); desde += 500) {
            c.qMarcas.texto(diario::Desmarcar(std::vector<int64_t>(
                ids.begin() + desde, ids.begin() + std::min(ids.size(), desde + 500))));
            c.qMarcas.ejecutar();
        }
        c.trmarcas.confirmar();
    } catch (...) {
        try {
            c.trmarcas.deshacer();
        } catch (...) {
        }
        throw;
    }
}

// Whether a destination received the send of that id: the run's answer when it has one,
// else this installation's history; a history that cannot be read knows of no reception.
std::function<bool(const std::string&)> RecibidoSegun(const ParametrosEnvio& p,
                                                      const std::string& instalacion) {
    if (p.archivoRecibido) return p.archivoRecibido;
    return [instalacion, destino = p.companiaDestino](const std::string& idEnvio) {
        try {
            return RecibidoAntes(instalacion, idEnvio, destino);
        } catch (const std::exception&) {
            return false;
        }
    };
}

// The next number of the sends from this origin to this destination, after the history's
// last; none when the history cannot be read.
std::optional<int64_t> SiguienteSecuencia(const ParametrosEnvio& p,
                                          const std::string& instalacion) {
    try {
        return UltimaSecuencia(instalacion, p.companiaOrigen, p.companiaDestino) + 1;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Before the template is laid over an earlier transfer file of the same destination, what
// that file holds must not be lost: a file that this origin sealed and that no destination is
// known to have received gives its entries back to unsent, so that this file carries them
// again (receiving an entry twice converges); a file whose send never sealed it had its marks
// never written, and goes; a file made before the seal, from another origin, or unreadable is
// kept aside under a dated name. Returns what the person is told (empty: nothing to tell);
// `detener` when the file could be neither read back nor kept aside.
std::string ResolverArchivoAnterior(const ParametrosEnvio& p, ComponentesEnvio& c,
                                    const std::string& archivo, const std::string& ubicacion,
                                    const std::string& baseOrigen,
                                    const std::function<bool(const std::string&)>& recibidoAntes,
                                    bool& detener) {
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::path(RutaLocal(archivo).toStdU16String()), error))
        return {};
    const DatosAcceso& a = p.acceso;
    std::optional<sello::Lectura> lectura;
    std::vector<int64_t> ids;
    bool recibido = false;
    try {
        ConectarConClave(c.dbSello, ubicacion, a.usuarioDestino, a.claveDestino);
        lectura = sello::Leer(c.trsello);
        const sello::EnCurso& m = lectura->enCurso;
        if (lectura->estado == sello::Estado::Sellado && m.companiaOrigen == p.companiaOrigen &&
            MismaUbicacion(m.baseOrigen, baseOrigen)) {
            recibido = recibidoAntes(m.id);
            if (!recibido) ids = IdsDelArchivo(c.trsello);
        }
        c.trsello.confirmar();
        c.dbSello.desconectar();
    } catch (const ErrorBaseDatos& e) {
        CerrarSello(c);
        if (sello::Clasificar(e, ubicacion) == sello::Ilegible::Otra) throw;
        lectura.reset();
    }

    std::string motivo;
    if (!lectura) {
        motivo = "no se puede leer";
    } else if (lectura->estado == sello::Estado::Inconcluso) {
        return {};
    } else if (lectura->estado == sello::Estado::SinMarcas) {
        motivo = "sin sello";
    } else if (lectura->enCurso.companiaOrigen != p.companiaOrigen ||
               !MismaUbicacion(lectura->enCurso.baseOrigen, baseOrigen)) {
        motivo =
            "de la compa\xF1\xED"
            "a " +
            lectura->enCurso.companiaOrigen + " en " + lectura->enCurso.baseOrigen;
    } else {
        if (recibido || ids.empty()) return {};
        Desmarcar(c, ids, p.esperaBloqueo);
        return "El archivo de env\xEDo anterior no consta como recibido: " +
               std::to_string(ids.size()) +
               (ids.size() == 1 ? " entrada qued\xF3" : " entradas quedaron") +
               " de nuevo sin enviar.";
    }
    const std::string apartado = ApartarArchivo(archivo);
    if (apartado.empty()) {
        detener = true;
        return kNoSeAparto + archivo;
    }
    return "El archivo de env\xEDo anterior (" + motivo + ") se guard\xF3 como " + apartado + ".";
}

// The name of an offline dry run's scratch transfer file: this workstation's and this
// process's, since several workstations may share the installation's folder.
const char kCopiaDeEnsayo[] = "envio-simulacion-";
std::string PrefijoCopiaDeEnsayo() {
    return kCopiaDeEnsayo + EsteEquipo() + "-";
}

// The scratch copies beside the transfer file of `compania` that dry runs of this workstation
// killed outright left behind: those whose process no longer exists. The copy of a process
// still alive (kill answers, or refuses another user's), and any of another workstation, whose
// processes cannot be seen from here, stay.
void QuitarCopiasDeEnsayoAbandonadas(const std::string& instalacion, const std::string& compania) {
    const std::string prefijo = PrefijoCopiaDeEnsayo();
    const std::filesystem::path carpeta(
        RutaLocal(instalacion + "/datos/" + compania).toStdU16String());
    std::error_code error;
    for (std::filesystem::directory_iterator f(carpeta, error), fin; !error && f != fin;
         f.increment(error)) {
        const std::string nombre = f->path().filename().string();
        if (nombre.size() <= prefijo.size() + 4 || nombre.rfind(prefijo, 0) != 0 ||
            !nombre.ends_with(".fdb"))
            continue;
        const std::string pid = nombre.substr(prefijo.size(), nombre.size() - prefijo.size() - 4);
        if (pid.size() > 9 ||
            !std::all_of(pid.begin(), pid.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        const pid_t proceso = pid_t(std::stol(pid));
        if (proceso <= 0 || proceso == ::getpid()) continue;
        if (::kill(proceso, 0) == 0 || errno != ESRCH) continue;
        std::error_code borrado;
        std::filesystem::remove(f->path(), borrado);
    }
}

// The scratch transfer file of an offline dry run: a name of this workstation's process beside
// the transfer file, deleted when the run ends, its sessions closed first.
struct CopiaDeEnsayo {
    CopiaDeEnsayo(ComponentesEnvio& c, const std::string& instalacion, const std::string& servidor,
                  const std::string& compania)
        : c_(c) {
        const std::string nombre = PrefijoCopiaDeEnsayo() + std::to_string(::getpid()) + ".fdb";
        archivo = instalacion + "/datos/" + compania + "/" + nombre;
        ubicacion = servidor + "/datos/" + compania + "/" + nombre;
    }
    ~CopiaDeEnsayo() {
        try {
            c_.dbEnvio.desconectar();
        } catch (...) {
        }
        std::error_code error;
        std::filesystem::remove(std::filesystem::path(RutaLocal(archivo).toStdU16String()), error);
    }
    CopiaDeEnsayo(const CopiaDeEnsayo&) = delete;
    CopiaDeEnsayo& operator=(const CopiaDeEnsayo&) = delete;

    std::string archivo, ubicacion;

  private:
    ComponentesEnvio& c_;
};

sello::Termino TerminoDe(FinRecorrido fin) {
    switch (fin) {
        case FinRecorrido::Detenido:
            return sello::Termino::Detenido;
        case FinRecorrido::Error:
            return sello::Termino::Error;
        case FinRecorrido::Terminado:
            break;
    }
    return sello::Termino::Terminado;
}

void Enviar(const ParametrosEnvio& p, ComponentesEnvio& c, const std::string& instalacion,
            BitacorasCorrida& bitacoras, HistorialDeCorrida& historial, Progreso& progreso,
            ResultadoEnvio& resultado);

}  // namespace

ResultadoEnvio SpeedButton1Click(const ParametrosEnvio& p, ComponentesEnvio& c, Dialogos& dialogos,
                                 Progreso& progreso) {
    ResultadoEnvio resultado;
    if (p.textoCompaniaOrigen.empty() || p.textoCompaniaDestino.empty()) {
        dialogos.mensaje(kSinCompanias);
        return resultado;
    }
    // Online, the documents would be written over themselves and their entries marked as
    // sent while nothing went anywhere.
    if (p.enLinea &&
        MismaUbicacion(UbicacionCompania(p.acceso.servidorOrigen, p.companiaOrigen),
                       UbicacionCompania(p.acceso.servidorDestino, p.companiaDestino))) {
        dialogos.mensaje(kMismaCompania);
        return resultado;
    }
    if (const std::string rango = RangoNoValido(p.todo, p.desde, p.hasta); !rango.empty()) {
        dialogos.mensaje(rango);
        return resultado;
    }
    progreso.mostrar();
    // Read once for the run: a missing setting is said once, not at every line.
    const std::string instalacion = p.instalacion.empty() ? diraplicacion(dialogos) : p.instalacion;
    BitacorasCorrida bitacoras([&instalacion] { return instalacion; }, dialogos);
    HistorialDeCorrida historial(p, instalacion, bitacoras, "envio",
                                 p.enLinea ? "en l\xEDnea" : "fuera de l\xEDnea");
    try {
        const DatosAcceso& a = p.acceso;
        ConectarConClave(c.dbCia, UbicacionCompania(a.servidorOrigen, p.companiaOrigen),
                         a.usuarioOrigen, a.claveOrigen);
        // One send per origin company at a time, held until the run ends.
        std::string ocupado;
        const auto reclamo = ReclamarEnvio(a, p.companiaOrigen, dialogos, &ocupado);
        if (!reclamo) {
            historial.fallar(ocupado, resultado.conteo);
            return resultado;
        }
        // Closed before the template is copied over a transfer file they may hold open.
        c.dbEnvio.desconectar();
        c.dbSello.desconectar();
        Enviar(p, c, instalacion, bitacoras, historial, progreso, resultado);
    } catch (const std::exception& error) {
        historial.fallar(error.what(), resultado.conteo);
        throw;
    }
    return resultado;
}

namespace {

// The send once it holds its claim, with its logs and its history.
void Enviar(const ParametrosEnvio& p, ComponentesEnvio& c, const std::string& instalacion,
            BitacorasCorrida& bitacoras, HistorialDeCorrida& historial, Progreso& progreso,
            ResultadoEnvio& resultado) {
    const DatosAcceso& a = p.acceso;
    // What became of an earlier transfer file, for the closing message.
    std::string anterior;
    sello::EnCurso marca;  // offline, the file's first mark
    // What dry runs killed outright left beside the transfer file goes first, whatever this
    // run is.
    if (!p.enLinea) QuitarCopiasDeEnsayoAbandonadas(instalacion, p.companiaDestino);
    // A dry run offline works on a scratch copy of the template beside the transfer file,
    // which stays as it is, and deletes it at the end.
    std::optional<CopiaDeEnsayo> ensayo;
    if (!p.enLinea && p.simular) {
        ensayo.emplace(c, instalacion, a.servidorDestino, p.companiaDestino);
        if (!CopiarArchivo(ArchivoPlantillaEnvio(instalacion), ensayo->archivo)) {
            bitacoras.dialogos().mensaje(kSinPlantilla);
            resultado.sinPlantilla = true;
            historial.fallar(kSinPlantilla, resultado.conteo);
            return;
        }
        ConectarConClave(c.dbEnvio, ensayo->ubicacion, a.usuarioDestino, a.claveDestino);
    } else if (!p.enLinea) {
        const std::string plantilla = ArchivoPlantillaEnvio(instalacion);
        const std::string archivo = ArchivoEnvioLocal(instalacion, p.companiaDestino);
        const std::string ubicacion = UbicacionEnvio(a.servidorDestino, p.companiaDestino);
        const std::string baseOrigen = UbicacionCompania(a.servidorOrigen, p.companiaOrigen);
        bool detener = false;
        anterior = ResolverArchivoAnterior(p, c, archivo, ubicacion, baseOrigen,
                                           RecibidoSegun(p, instalacion), detener);
        if (detener) {
            bitacoras.dialogos().mensaje(anterior);
            historial.fallar(anterior, resultado.conteo);
            return;
        }
        if (!CopiarArchivo(plantilla, archivo)) {
            bitacoras.dialogos().mensaje(kSinPlantilla);
            resultado.sinPlantilla = true;
            historial.fallar(kSinPlantilla, resultado.conteo);
            return;
        }
        ConectarConClave(c.dbEnvio, ubicacion, a.usuarioDestino, a.claveDestino);
        // The file says at once that a send is under way: should the send die, the next one
        // knows the file unfinished, with none of its entries marked.
        ConectarConClave(c.dbSello, ubicacion, a.usuarioDestino, a.claveDestino);
        marca = sello::NuevoEnvio(a.usuarioOrigen, p.companiaOrigen, baseOrigen, p.companiaDestino,
                              p.secuencia ? p.secuencia : SiguienteSecuencia(p, instalacion));
        sello::EscribirEnCurso(c.trsello, marca);
        historial.sello(sello::ParaHistorial(marca, "sin sellar"));
    } else {
        ConectarConClave(c.dbEnvio, UbicacionCompania(a.servidorDestino, p.companiaDestino),
                         a.usuarioDestino, a.claveDestino);
    }
    c.dbEnvio.esperaBloqueo(p.esperaBloqueo);
    // What a run that died on a silent link left on the destination's server (its group's
    // locks) goes before this one writes.
    TerminarCorridasMuertas(c.dbEnvio);

    // The journal is read through one snapshot, as a stream: counted first, for the progress.
    const Sql diario = diario::SeleccionEnvio(p.todo, p.desde, p.hasta);
    progreso.iniciar(ContarDiario(c.qCopia, diario));
    c.qAuditor.texto(diario);
    c.qAuditor.abrirFlujo();
    resultado.iniciado = true;

    OpcionesCopia opciones;
    opciones.enLinea = p.enLinea;
    opciones.reemplazar = p.reemplazar;
    opciones.fechaBloqueo = LeerFechaBloqueo(c.cBorrar);
    opciones.porBloque = p.porBloques;
    opciones.porLotes = p.porLotes(c.dbEnvio.ubicacion());

    ComponentesCopia copia{c.qCopia, c.qCopiadet, c.cDestino, c.cIdfact, c.qcopiades};
    LecturaAnticipada anticipada(c.trcia, c.trdet, diario, Seleccionadas(p));
    copia.anticipada = &anticipada;
    MarcasDiario marcas(c.trmarcas, c.qMarcas, p.esperaBloqueo);
    Recorrido recorrido{c.qAuditor, c.dbEnvio, copia,          opciones,
                        p.tipos,    p.prefijo, p.detencion,    bitacoras.dialogos(),
                        progreso,   bitacoras, a.usuarioOrigen};
    recorrido.trazar = [&](const EntradaAuditoria& e) {
        bitacoras.auditoria(std::to_string(e.id), std::to_string(e.tipo), e.codigo);
    };
    recorrido.marcas = &marcas;
    recorrido.marcarAlFinal = !p.enLinea;
    if (p.enLinea) recorrido.antesDeConfirmar = [&] { c.dbCia.comprobar(); };
    recorrido.simular = p.simular;
    recorrido.informe = p.informe;
    if (!p.enLinea) {
        recorrido.copiarAuditoria = [&] { return CopiarAuditoria(c.qAuditor, c.cDestino); };
    }
    if (!p.enLinea && !p.simular) {
        // The seal goes between the last group's commit and the marks.
        recorrido.antesDeMarcar = [&](FinRecorrido fin) {
            sello::Sellar(c.trsello, TerminoDe(fin));
            historial.sello(sello::ParaHistorial(marca, sello::TextoTermino(TerminoDe(fin))));
        };
    }
    recorrido.historial = historial.historial();
    recorrido.copiada = "enviada";
    resultado.conteo = RecorrerDiario(recorrido);
    historial.terminar(resultado.conteo);
    resultado.conteo.bitacoraIncompleta = bitacoras.incompleta();

    c.qAuditor.cerrar();
    progreso.ocultar();
    std::string concluido =
        MensajeConcluido(kConcluido, resultado.conteo, "Enviadas",
                         p.simular ? std::string() : ArchivoErrores(instalacion));
    if (!anterior.empty()) concluido += "\n" + anterior;
    if (p.simular) concluido += std::string("\n") + kSimulacionDeshecha;
    bitacoras.dialogos().mensaje(concluido);
}

}  // namespace

}  // namespace velmora
