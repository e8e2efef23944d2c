#include "recepcion/corrida_recepcion.h"

#include "foundation/bitacora.h"
#include "foundation/diario.h"
#include "foundation/inicio_sesion.h"
#include "foundation/reclamo.h"
#include "foundation/ubicaciones.h"
#include "recepcion/reglas_recepcion.h"
#include "transfer/copia.h"
#include "transfer/corrida.h"
#include "transfer/historial_corrida.h"
#include "transfer/recorrido.h"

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

    // The transfer file is only read.
    const DatosAcceso& a = p.acceso;
    ConectarConClave(c.dbCia, UbicacionEnvio(a.servidorOrigen, p.companiaOrigen), a.usuarioOrigen,
                     a.claveOrigen);
    // One reception of a transfer file at a time, held until the run ends.
    const auto reclamo = ReclamarRecepcion(a, p.companiaOrigen, dialogos);
    if (!reclamo) return resultado;
    HistorialDeCorrida historial(p, instalacion, bitacoras, "recepcion", "");
    try {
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
    ConectarConClave(c.dbEnvio, UbicacionCompania(a.servidorDestino, p.companiaDestino),
                     a.usuarioDestino, a.claveDestino);
    c.dbEnvio.esperaBloqueo(p.esperaBloqueo);
    // What a run that died on a silent link left on the destination's server (its group's
    // locks) goes before this one writes.
    TerminarCorridasMuertas(c.dbEnvio);

    // The journal is read through one snapshot, as a stream: counted first, for the progress.
    const std::string diario = diario::SeleccionRecepcion(p.todo, p.desde, p.hasta);
    progreso.iniciar(ContarDiario(c.qCopia, diario));
    c.qAuditor.texto(diario);
    c.qAuditor.abrirFlujo();
    resultado.iniciado = true;

    const OpcionesCopia opciones = OpcionesRecepcion(p.reemplazar);
    ComponentesCopia copia{c.qCopia, c.qCopiadet, c.cDestino, c.cIdfact, c.qCopiades};
    Recorrido recorrido{c.qAuditor, c.dbEnvio, copia,          opciones,
                        p.tipos,    p.prefijo, p.detencion,    bitacoras.dialogos(),
                        progreso,   bitacoras, a.usuarioOrigen};
    recorrido.mostrarFallo = true;
    recorrido.historial = historial.historial();
    recorrido.copiada = "recibida";
    resultado.conteo = RecorrerDiario(recorrido);
    historial.terminar(resultado.conteo);
    resultado.conteo.bitacoraIncompleta = bitacoras.incompleta();

    c.qAuditor.cerrar();
    progreso.ocultar();
    bitacoras.dialogos().mensaje(
        MensajeConcluido(kConcluido, resultado.conteo, "Recibidas", ArchivoErrores(instalacion)));
}

}  // namespace

}  // namespace velmora
