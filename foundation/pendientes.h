// The unsent journal entries of an origin company, by type: what "Todo lo no enviado" would
// take, counted without any destination. For `envio --pendientes` and the sender's window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "basedatos/sesion.h"
#include "foundation/datos_acceso.h"

namespace velmora {

struct PendientesTipo {
    int tipo = 0;
    int64_t entradas = 0;
    std::string desde, hasta;  // the first and last AUDI_FECHA, YYYY-MM-DD
};

// On a connected origin company, in a read-only snapshot of its own.
std::vector<PendientesTipo> LeerPendientes(SesionOrigen& origen);

// Connects the origin company of `acceso` (its server entry, user and scrambled password),
// reads and disconnects.
std::vector<PendientesTipo> LeerPendientes(const DatosAcceso& acceso, const std::string& compania);

// "N entradas sin enviar" (Windows-1252), with the types in parentheses: "3 entradas sin
// enviar (31: 2, 33: 1)".
std::string TextoPendientes(const std::vector<PendientesTipo>& pendientes);

}  // namespace velmora
