/*
 * Builds and runs the send scenario, plus the SQL rows and readers that tests use around it. The
 * constructor registers the installation and links the window's providers to the recorded dialogs.
 * It then fills the parameters with companies 001 and 002 and every document type of the support
 * database, all marked. enviar runs the send button's handler with a progress reporter that calls
 * alAvanzar, and releases the components however the handler ends.
 */
#include "tests/soporte/escenario_envio.h"

#include <regex>

#include "foundation/clave.h"
#include "foundation/errores.h"

namespace velmora::prueba {

EscenarioEnvio::EscenarioEnvio(Acceso a, std::vector<std::string> companias)
    : acceso(a), instalacion(std::move(companias)) {
    instalacion.registrar({instalacion.servidor(acceso)});
    ConfigurarProviders(ventana, dialogos);

    parametros.textoCompaniaOrigen = "Origen";
    parametros.companiaOrigen = "001";
    parametros.textoCompaniaDestino = "Destino";
    parametros.companiaDestino = "002";
    // Origin and destination connect with the same user, encrypted password and this
    // installation's server entry.
    parametros.acceso = DatosAcceso{kUsuario, EncriptarClave(kClave), instalacion.servidor(acceso),
                                    kUsuario, EncriptarClave(kClave), instalacion.servidor(acceso)};
    // Ordering by TIDO_COD gives the type list a fixed order; each row becomes a marked type.
    for (const auto& fila :
         Consultar(instalacion.ubicacion(acceso, "sop/velmora.fdb"),
                   "SELECT TIDO_COD, TIDO_NOMLARGO FROM TIPO_DOCUMENTO ORDER BY TIDO_COD"))
        parametros.tipos.push_back({int(fila[0].comoEntero()), fila[1].comoTexto(), true});
}

namespace {

class ProgresoObservado : public SinProgreso {
  public:
    explicit ProgresoObservado(const std::function<void(int)>& alAvanzar) : alAvanzar_(alAvanzar) {}
    void avanzar() override {
        // Counted before the call, so the first entry reports 1.
        ++visitadas_;
        if (alAvanzar_) alAvanzar_(visitadas_);
    }

  private:
    // Holds a reference, not a copy: the reporter lives only inside enviar, while alAvanzar
    // belongs to the scenario, so a callback set after construction is still seen.
    const std::function<void(int)>& alAvanzar_;
    int visitadas_ = 0;
};

}  // namespace

ResultadoEnvio EscenarioEnvio::enviar() {
    ProgresoObservado progreso(alAvanzar);
    ResultadoEnvio r;
    try {
        r = SpeedButton1Click(parametros, componentes, dialogos, progreso);
    } catch (...) {
        componentes.liberar();
        throw;
    }
    componentes.liberar();
    return r;
}

void EscenarioEnvio::marcarSolo(std::vector<int> codigos) {
    for (auto& t : parametros.tipos)
        t.marcado = std::find(codigos.begin(), codigos.end(), t.codigo) != codigos.end();
}

namespace {

std::string Citado(const std::string& s) {
    std::string r = "'";
    // Example: O'Brien becomes 'O''Brien'.
    for (char c : s) r += c == '\'' ? std::string("''") : std::string(1, c);
    return r + "'";
}

}  // namespace

std::string Auditoria(int id, int tipo, int idDocumento, const std::string& operacion,
                      const std::string& codigo, const std::string& fecha, const std::string& hora,
                      const std::string& envio, const std::string& tico) {
    // The values are positional, so their order must match AUDITORIA's columns; the user is always
    // ANA and the last value 'prueba'. An empty tico gives NULL rather than an empty text.
    return "INSERT INTO AUDITORIA VALUES (" + std::to_string(id) + ", 'ANA', '" + fecha + "', '" +
           hora + "', " + std::to_string(tipo) + ", " + std::to_string(idDocumento) + ", '" +
           operacion + "', " + Citado(codigo) + ", '" + envio + "', " +
           (tico.empty() ? std::string("NULL") : Citado(tico)) + ", 'prueba')";
}

std::vector<std::string> Factura(int id, const std::string& prefijo, const std::string& numero,
                                 int detalles) {
    const std::string i = std::to_string(id);
    std::vector<std::string> sql = {
        "INSERT INTO FACTURAS (FACT_ID, PREF_PRE, FACT_NUMERO, FACT_FECHA, TERC_NIT, "
        "FACT_SUBTOTAL, FACT_TOTAL, FACT_TASACAMBIO, FACT_OBSERVACION) VALUES (" +
        i + ", " + Citado(prefijo) + ", '" + numero +
        "', '2026-03-02', '900123', 100.50, 116.60, 1.234567, "
        "'observaci\xF3n')"};
    // Detail n gets item n, article A00n and quantity n; with detalles 0 only the header is
    // inserted.
    for (int d = 1; d <= detalles; ++d) {
        const std::string n = std::to_string(d);
        sql.push_back(
            "INSERT INTO FACTURAS_DETALLE (FACT_ID, FADE_ITEM, ARTI_COD, FADE_CANTIDAD, "
            "FADE_FACTOR, FADE_PRECIO, FADE_TOTAL, FADE_CANTDEV) VALUES (" +
            i + ", " + n + ", 'A00" + n + "', " + n + ", 1.123456, 10.5, 10.50, 7)");
    }
    return sql;
}

const char kRechazarFx[] =
    "ALTER TABLE FACTURAS ADD CONSTRAINT CHK_SIN_FX CHECK (PREF_PRE <> 'FX')";

std::vector<std::string> FacturaRechazadaYBuena() {
    auto sql = Factura(1, "FX", "000001", 1);
    for (auto& s : Factura(2, "FV", "000002", 1)) sql.push_back(s);
    // Both entries carry the same type and point at invoices 1 and 2; the refused one is journaled
    // an hour earlier.
    sql.push_back(Auditoria(1, 31, 1, "I", "FX000001", "2026-03-02", "10:00:00"));
    sql.push_back(Auditoria(2, 31, 2, "I", "FV000002", "2026-03-02", "11:00:00"));
    return sql;
}

std::vector<std::string> Marcas(const EscenarioEnvio& e) {
    std::vector<std::string> r;
    for (const auto& f : Textos(e.origen(), "SELECT AUDI_ENVIO FROM AUDITORIA ORDER BY AUDI_ID"))
        r.push_back(f[0]);
    return r;
}

std::string SinFechas(const std::string& log) {
    // Replaces the first two comma-separated fields at the start of each CRLF-separated line, so
    // "d,t,rest" becomes "F,H,rest"; a line with fewer than two commas is left as it is.
    return std::regex_replace(log, std::regex("(^|\r\n)[^,\r\n]*,[^,\r\n]*,"), "$1F,H,");
}

std::vector<std::vector<std::string>> Textos(const std::string& ubicacion,
                                             const std::string& select) {
    std::vector<std::vector<std::string>> r;
    for (const auto& fila : Consultar(ubicacion, select)) {
        std::vector<std::string> t;
        // Nulls become "<null>" so they stay distinct from empty text.
        for (const auto& v : fila) t.push_back(v.esNulo() ? "<null>" : v.comoTexto());
        r.push_back(std::move(t));
    }
    return r;
}

}  // namespace velmora::prueba
