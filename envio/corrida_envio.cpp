#include "envio/corrida_envio.h"

#include <algorithm>

#include "basedatos/sql.h"
#include "foundation/bitacora.h"
#include "foundation/diario.h"
#include "foundation/inicio_sesion.h"
#include "foundation/reclamo.h"
#include "foundation/ubicaciones.h"
#include "transfer/copia.h"
#include "transfer/corrida.h"
#include "transfer/historial_corrida.h"
#include "transfer/recorrido.h"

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

const char kSelFechaBloqueo[] =
    "select CONF_VALOR from CONFIGURACION where CONF_MODULO = 'CONTABILIDAD' and "
    "CONF_CATEGORIA = 'GENERAL' and CONF_PROPIEDAD = 'FECHA DE BLOQUEO'";

std::string LeerFechaBloqueo(ConjuntoEditable& cborrar) {
    cborrar.cerrar();
    cborrar.texto(kSelFechaBloqueo);
    cborrar.abrir();
    std::string fecha = cborrar.vacio() ? std::string() : cborrar.valor(0).comoTexto();
    cborrar.cerrar();
    return fecha;
}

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

    const DatosAcceso& a = p.acceso;
    ConectarConClave(c.dbCia, UbicacionCompania(a.servidorOrigen, p.companiaOrigen),
                     a.usuarioOrigen, a.claveOrigen);
    // One send per origin company at a time, held until the run ends.
    const auto reclamo = ReclamarEnvio(a, p.companiaOrigen, dialogos);
    if (!reclamo) return resultado;
    // Closed before the template is copied over a transfer file it may hold open.
    c.dbEnvio.desconectar();
    // Read once for the run: a missing setting is said once, not at every line.
    const std::string instalacion = p.instalacion.empty() ? diraplicacion(dialogos) : p.instalacion;
    BitacorasCorrida bitacoras([&instalacion] { return instalacion; }, dialogos);
    HistorialDeCorrida historial(p, instalacion, bitacoras, "envio",
                                 p.enLinea ? "en l\xEDnea" : "fuera de l\xEDnea");
    try {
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
    if (!p.enLinea) {
        const std::string plantilla = ArchivoPlantillaEnvio(instalacion);
        const std::string archivo = ArchivoEnvioLocal(instalacion, p.companiaDestino);
        if (!CopiarArchivo(plantilla, archivo)) {
            bitacoras.dialogos().mensaje(kSinPlantilla);
            resultado.sinPlantilla = true;
            historial.fallar(kSinPlantilla, resultado.conteo);
            return;
        }
        ConectarConClave(c.dbEnvio, UbicacionEnvio(a.servidorDestino, p.companiaDestino),
                         a.usuarioDestino, a.claveDestino);
    } else {
        ConectarConClave(c.dbEnvio, UbicacionCompania(a.servidorDestino, p.companiaDestino),
                         a.usuarioDestino, a.claveDestino);
    }
    c.dbEnvio.esperaBloqueo(p.esperaBloqueo);
    // What a run that died on a silent link left on the destination's server (its group's
    // locks) goes before this one writes.
    TerminarCorridasMuertas(c.dbEnvio);

    // The journal is read through one snapshot, as a stream: counted first, for the progress.
    const std::string diario = diario::SeleccionEnvio(p.todo, p.desde, p.hasta);
    progreso.iniciar(ContarDiario(c.qCopia, diario));
    c.qAuditor.texto(diario);
    c.qAuditor.abrirFlujo();
    resultado.iniciado = true;

    OpcionesCopia opciones;
    opciones.enLinea = p.enLinea;
    opciones.reemplazar = p.reemplazar;
    opciones.fechaBloqueo = LeerFechaBloqueo(c.cBorrar);

    ComponentesCopia copia{c.qCopia, c.qCopiadet, c.cDestino, c.cIdfact, c.qcopiades};
    MarcasDiario marcas(c.trmarcas, c.qMarcas, p.esperaBloqueo);
    Recorrido recorrido{c.qAuditor, c.dbEnvio, copia,          opciones,
                        p.tipos,    p.prefijo, p.detencion,    bitacoras.dialogos(),
                        progreso,   bitacoras, a.usuarioOrigen};
    recorrido.trazar = [&](const EntradaAuditoria& e) {
        bitacoras.auditoria(std::to_string(e.id), std::to_string(e.tipo), e.codigo);
    };
    recorrido.marcas = &marcas;
    recorrido.marcarAlFinal = !p.enLinea;
    if (!p.enLinea) recorrido.copiarAuditoria = [&] { return CopiarAuditoria(c.qAuditor, c.cDestino); };
    recorrido.historial = historial.historial();
    recorrido.copiada = "enviada";
    resultado.conteo = RecorrerDiario(recorrido);
    historial.terminar(resultado.conteo);
    resultado.conteo.bitacoraIncompleta = bitacoras.incompleta();

    c.qAuditor.cerrar();
    progreso.ocultar();
    bitacoras.dialogos().mensaje(
        MensajeConcluido(kConcluido, resultado.conteo, "Enviadas", ArchivoErrores(instalacion)));
}

}  // namespace

}  // namespace velmora
