/*
 * Maps each kind of run onto EscenarioRecepcion: which database it reads, alters beforehand and
 * writes, how it runs and whose dialogs it records. The receiver uses the scenario's own members,
 * both sender kinds its embedded send.
 */
#include "tests/soporte/ejecucion.h"

#include <gtest/gtest.h>

namespace velmora::prueba {

std::string Ejecucion::leida() const {
    return corrida == TipoCorrida::Recepcion ? e.archivo() : e.origen();
}

std::string Ejecucion::aAlterar() const {
    switch (corrida) {
        case TipoCorrida::EnLinea:
            return e.destinoEnLinea();
        case TipoCorrida::FueraDeLinea:
            return e.envio.instalacion.ubicacion(e.envio.acceso, "sop/envio.fdb");
        case TipoCorrida::Recepcion:
            return e.destino();
    }
    return "";
}

std::string Ejecucion::escrita() const {
    switch (corrida) {
        case TipoCorrida::EnLinea:
            return e.destinoEnLinea();
        case TipoCorrida::FueraDeLinea:
            return e.envio.archivoEnvio();
        case TipoCorrida::Recepcion:
            return e.destino();
    }
    return "";
}

void Ejecucion::prepararArchivo() {
    if (corrida != TipoCorrida::Recepcion) return;
    EXPECT_EQ(e.prepararArchivo().conteo.fallidas, 0);
    e.envio.dialogos.olvidar();
}

int Ejecucion::correr() {
    if (corrida == TipoCorrida::Recepcion) return e.recibir().conteo.fallidas;
    // Set on every send, since the same parameters decide online or offline; the receiver returns
    // before touching them.
    e.envio.parametros.enLinea = corrida == TipoCorrida::EnLinea;
    return e.envio.enviar().conteo.fallidas;
}

const DialogosGrabados& Ejecucion::dialogos() const {
    return corrida == TipoCorrida::Recepcion ? e.dialogos : e.envio.dialogos;
}

DialogosGrabados& Ejecucion::dialogos() {
    return corrida == TipoCorrida::Recepcion ? e.dialogos : e.envio.dialogos;
}

std::string Ejecucion::errores() const {
    return SinFechas(e.errores());
}

}  // namespace velmora::prueba
