#include "recepcion/corrida_recepcion.h"

#include <optional>

#include "foundation/bitacora.h"
#include "foundation/diario.h"
#include "foundation/historial.h"
#include "foundation/inicio_sesion.h"
#include "foundation/reclamo.h"
#include "foundation/ubicaciones.h"
#include "recepcion/reglas_recepcion.h"
#include "transfer/copia.h"
#include "transfer/corrida.h"
#include "transfer/historial_corrida.h"
#include "transfer/lectura_anticipada.h"
#include "transfer/recorrido.h"
#include "transfer/sello.h"

namespace velmora {

ComponentesRecepcion::ComponentesRecepcion(Componente* propietario)
    : pDestino(propietario, "PDestino"),
      pIdfact(propietario, "PIdfact"),
      cDestino(propietario, "CDestino", pDestino, dbEnvio),
      cIdfact(propietario, "CIdfact", pIdfact, dbEnvio) {}

namespace {

const char kConcluido[] =
    "Proceso de recepci\xF3n de informaci\xF3n conclu\xED"
    "do.";

const char kArchivo[] = "El archivo de env\xEDo ";
const char kSinSello[] =
    "El archivo de env\xEDo no tiene sello (se prepar\xF3 antes de que los env\xEDos se "
    "sellaran): no se puede comprobar que est\xE9 completo ni para qu\xE9 compa\xF1\xED"
    "a es.";

// The message of a transfer file that cannot be read, or empty when the file is not at fault.
std::string TextoIlegible(const ErrorBaseDatos& error, const std::string& ubicacion) {
    switch (sello::Clasificar(error, ubicacion)) {
        case sello::Ilegible::Otra:
        case sello::Ilegible::Ausente:
            return {};
        case sello::Ilegible::Vacio:
            return kArchivo + ubicacion + " est\xE1 vac\xEDo: no se recibe nada.";
        case sello::Ilegible::Incompleto:
            return kArchivo + ubicacion +
                   " est\xE1 incompleto (es m\xE1s corto que la base de datos que fue): no se "
                   "recibe nada.";
        case sello::Ilegible::NoEsBaseDeDatos:
            return kArchivo + ubicacion + " no es una base de datos: no se recibe nada.";
        case sello::Ilegible::Danado:
            break;
    }
    return kArchivo + ubicacion +
           " est\xE1 da\xF1"
           "ado y no se puede leer (" +
           error.mensaje() + "): no se recibe nada.";
}

std::string TextoDiferencias(const std::vector<sello::Diferencia>& diferencias) {
    std::string texto = "El archivo de env\xEDo no coincide con su sello:";
    for (size_t i = 0; i < diferencias.size(); ++i) {
        const sello::Diferencia& d = diferencias[i];
        texto += std::string(i ? ";" : "") + " la tabla " + d.tabla;
        if (d.hallada.filas != d.sellada.filas)
            texto += " tiene " + std::to_string(d.hallada.filas) +
                     (d.hallada.filas == 1 ? " fila" : " filas") + " y el sello dice " +
                     std::to_string(d.sellada.filas);
        else
            texto += " no tiene el contenido que se sell\xF3";
    }
    return texto + ". No se recibe nada.";
}

// A file that this installation's history shows received into this destination already is
// received again only after "S\xED" to the question (the window), or with --recibir-de-nuevo
// (unattended). A history that cannot be read knows of no reception.
bool RecibirDeNuevo(const ParametrosRecepcion& p, Dialogos& dialogos, const std::string& instalacion,
                    const sello::EnCurso& marca) {
    std::string cuando;
    try {
        if (!RecibidoAntes(instalacion, marca.id, p.companiaDestino, &cuando)) return true;
    } catch (const std::exception&) {
        return true;
    }
    const std::string recibido =
        "Este archivo de env\xEDo (de la compa\xF1\xED"
        "a " +
        marca.companiaOrigen + ", preparado el " + marca.inicio +
        ") ya se recibi\xF3 en la compa\xF1\xED"
        "a " +
        p.companiaDestino + " el " + cuando + ".";
    if (!p.recibirDeNuevo) return dialogos.confirmar(recibido + " \xBFRecibirlo de nuevo?");
    if (*p.recibirDeNuevo) {
        dialogos.mensaje(recibido + " Se recibe de nuevo por --recibir-de-nuevo.");
        return true;
    }
    dialogos.mensaje(recibido + " No se recibe de nuevo sin --recibir-de-nuevo.");
    return false;
}

// The seal of the transfer file, read and checked in the run's snapshot before anything
// changes in the destination. False: the file is refused, after saying why (`motivo`, for the
// history). A sealed file that passes gives its seal, for each entry's check.
bool RevisarSello(const ParametrosRecepcion& p, ComponentesRecepcion& c, Dialogos& dialogos,
                  const std::string& ubicacion, const std::string& instalacion,
                  HistorialDeCorrida& historial, std::optional<sello::Sello>& sellado,
                  std::string& motivo) {
    // What is said, kept as the refusal's reason.
    auto rechazar = [&](const std::string& texto) {
        dialogos.mensaje(texto);
        motivo = texto;
        return false;
    };
    try {
        const sello::Lectura l = sello::Leer(c.trcia);
        if (l.estado != sello::Estado::SinMarcas) historial.sello(sello::ParaHistorial(
            l.enCurso, l.estado == sello::Estado::Sellado ? sello::TextoTermino(l.sello.termino)
                                                          : "sin sellar"));
        if (l.estado == sello::Estado::SinMarcas) {
            dialogos.mensaje(kSinSello);
            return true;
        }
        if (l.estado == sello::Estado::Inconcluso) {
            return rechazar("El archivo de env\xEDo est\xE1 incompleto: su env\xEDo empez\xF3 el " +
                            l.enCurso.inicio + " (usuario " + l.enCurso.usuario + ", equipo " +
                            l.enCurso.estacion +
                            ") y no termin\xF3. No se recibe nada; prep\xE1relo de nuevo.");
        }
        if (l.enCurso.companiaDestino != p.companiaDestino) {
            const std::string otra =
                "El archivo de env\xEDo es para la compa\xF1\xED"
                "a " +
                l.enCurso.companiaDestino + ", no para la " + p.companiaDestino + ".";
            if (!p.otraCompania) {
                if (!dialogos.confirmar(otra + " \xBFRecibirlo de todos modos?")) {
                    motivo = otra + " No se recibe: respuesta No.";
                    return false;
                }
            } else if (*p.otraCompania) {
                dialogos.mensaje(otra + " Se recibe por --otra-compania.");
            } else {
                return rechazar(otra + " No se recibe sin --otra-compania.");
            }
        }
        if (!RecibirDeNuevo(p, dialogos, instalacion, l.enCurso)) {
            motivo =
                "El archivo de env\xEDo ya se recibi\xF3 en la compa\xF1\xED"
                "a " +
                p.companiaDestino + "; no se recibe de nuevo.";
            return false;
        }
        const std::vector<sello::Diferencia> diferencias = sello::Verificar(c.trcia, l.sello);
        if (!diferencias.empty()) return rechazar(TextoDiferencias(diferencias));
        sellado = l.sello;
        return true;
    } catch (const ErrorBaseDatos& error) {
        const std::string texto = TextoIlegible(error, ubicacion);
        if (texto.empty()) throw;
        return rechazar(texto);
    }
}

void Recibir(const ParametrosRecepcion& p, ComponentesRecepcion& c, const std::string& instalacion,
             BitacorasCorrida& bitacoras, HistorialDeCorrida& historial, Progreso& progreso,
             ResultadoRecepcion& resultado);

}  // namespace

ResultadoRecepcion SpeedButton1Click(const ParametrosRecepcion& p, ComponentesRecepcion& c,
                                     Dialogos& dialogos, Progreso& progreso) {
    ResultadoRecepcion resultado;
    if (p.companiaOrigen.empty() || p.companiaDestino.empty()) {
        dialogos.mensaje(kSinCompanias);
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
    HistorialDeCorrida historial(p, instalacion, bitacoras, "recepcion", "");

    // The transfer file is only read.
    const DatosAcceso& a = p.acceso;
    const std::string archivo = UbicacionEnvio(a.servidorOrigen, p.companiaOrigen);
    try {
        try {
            ConectarConClave(c.dbCia, archivo, a.usuarioOrigen, a.claveOrigen);
        } catch (const ErrorBaseDatos& error) {
            // An empty, cut or damaged file, or one that is no database, is said as such; a
            // file that is not there, or a server that cannot be reached, stays the
            // connection's error.
            const std::string texto = TextoIlegible(error, archivo);
            if (texto.empty()) throw;
            dialogos.mensaje(texto);
            historial.fallar(texto, resultado.conteo);
            return resultado;
        }
        // One reception of a transfer file at a time, held until the run ends.
        std::string ocupado;
        const auto reclamo = ReclamarRecepcion(a, p.companiaOrigen, dialogos, &ocupado);
        if (!reclamo) {
            historial.fallar(ocupado, resultado.conteo);
            return resultado;
        }
        Recibir(p, c, instalacion, bitacoras, historial, progreso, resultado);
    } catch (const std::exception& error) {
        historial.fallar(error.what(), resultado.conteo);
        throw;
    }
    return resultado;
}

namespace {

// The reception once it holds its claim, with its logs and its history.
void Recibir(const ParametrosRecepcion& p, ComponentesRecepcion& c, const std::string& instalacion,
             BitacorasCorrida& bitacoras, HistorialDeCorrida& historial, Progreso& progreso,
             ResultadoRecepcion& resultado) {
    const DatosAcceso& a = p.acceso;
    const std::string archivo = UbicacionEnvio(a.servidorOrigen, p.companiaOrigen);
    std::optional<sello::Sello> sellado;
    std::string rechazo;
    if (!RevisarSello(p, c, bitacoras.dialogos(), archivo, instalacion, historial, sellado,
                      rechazo)) {
        historial.fallar(rechazo, resultado.conteo);
        return;
    }
    ConectarConClave(c.dbEnvio, UbicacionCompania(a.servidorDestino, p.companiaDestino),
                     a.usuarioDestino, a.claveDestino);
    c.dbEnvio.esperaBloqueo(p.esperaBloqueo);
    // What a run that died on a silent link left on the destination's server (its group's
    // locks) goes before this one writes.
    TerminarCorridasMuertas(c.dbEnvio);

    // The journal is read through one snapshot, as a stream: counted first, for the progress.
    const Sql diario = diario::SeleccionRecepcion(p.todo, p.desde, p.hasta);
    progreso.iniciar(ContarDiario(c.qCopia, diario));
    c.qAuditor.texto(diario);
    c.qAuditor.abrirFlujo();
    resultado.iniciado = true;

    OpcionesCopia opciones = OpcionesRecepcion(p.reemplazar);
    opciones.porBloque = p.porBloques;
    opciones.porLotes = p.porLotes(c.dbEnvio.ubicacion());
    ComponentesCopia copia{c.qCopia, c.qCopiadet, c.cDestino, c.cIdfact, c.qCopiades};
    // The transfer file is read in one transaction, headers and details alike.
    LecturaAnticipada anticipada(c.trcia, c.trcia, diario, Seleccionadas(p));
    copia.anticipada = &anticipada;
    Recorrido recorrido{c.qAuditor, c.dbEnvio, copia,          opciones,
                        p.tipos,    p.prefijo, p.detencion,    bitacoras.dialogos(),
                        progreso,   bitacoras, a.usuarioOrigen};
    recorrido.mostrarFallo = true;
    // Rows that a damaged page hides without an error would leave half a document: each
    // entry's document is counted in the file against the seal before its work.
    if (sellado)
        recorrido.comprobarEntrada = [&](const EntradaAuditoria& e) -> std::string {
            try {
                return sello::ComprobarDocumento(c.qSello, *sellado, e, &anticipada);
            } catch (const ErrorBaseDatos& error) {
                if (error.esCancelacion() || error.esConexionPerdida()) throw;
                // No verdict: the copy reads the same rows, and an entry whose rows cannot be
                // read fails there with the server's reason.
                return {};
            }
        };
    recorrido.historial = historial.historial();
    recorrido.copiada = "recibida";
    // The transfer file is only read, and the history's dry run counts as no reception.
    recorrido.simular = p.simular;
    recorrido.informe = p.informe;
    resultado.conteo = RecorrerDiario(recorrido);
    historial.terminar(resultado.conteo);
    resultado.conteo.bitacoraIncompleta = bitacoras.incompleta();

    c.qAuditor.cerrar();
    progreso.ocultar();
    std::string concluido =
        MensajeConcluido(kConcluido, resultado.conteo, "Recibidas",
                         p.simular ? std::string() : ArchivoErrores(instalacion));
    if (p.simular) concluido += std::string("\n") + kSimulacionDeshecha;
    bitacoras.dialogos().mensaje(concluido);
}

}  // namespace

}  // namespace velmora
