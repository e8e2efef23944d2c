/*
 * Builds INSERT statements as text for the test databases: Insertar joins column names and SQL
 * values in their given order, Literal quotes strings, and each helper fills one table's columns
 * with fixed sample values around the ids and numbers it is given. Values are put into the
 * statement as written, so callers pass numbers as digits and strings through Literal.
 */
#include "tests/soporte/documentos.h"

#include <map>

namespace velmora::prueba {

// Doubles each single quote, as SQL requires inside a quoted string, e.g. O'Neil becomes
// 'O''Neil'; an empty text gives ''.
std::string Literal(const std::string& texto) {
    std::string r = "'";
    for (char c : texto) r += c == '\'' ? std::string("''") : std::string(1, c);
    return r + "'";
}

// Names and values keep the order of `columnas`; values are not quoted here, so a string must
// already be a literal; an empty list gives "INSERT INTO T () VALUES ()".
std::string Insertar(const std::string& tabla,
                     const std::vector<std::pair<std::string, std::string>>& columnas) {
    std::string nombres, valores;
    for (const auto& [columna, valor] : columnas) {
        nombres += (nombres.empty() ? "" : ", ") + columna;
        valores += (valores.empty() ? "" : ", ") + valor;
    }
    return "INSERT INTO " + tabla + " (" + nombres + ") VALUES (" + valores + ")";
}

// The date is quoted as given, in whatever form the test writes it.
std::string FechaBloqueo(const std::string& fecha) {
    return Insertar("CONFIGURACION", {{"CONF_MODULO", "'CONTABILIDAD'"},
                                      {"CONF_CATEGORIA", "'GENERAL'"},
                                      {"CONF_PROPIEDAD", "'FECHA DE BLOQUEO'"},
                                      {"CONF_VALOR", Literal(fecha)}});
}

// One header insert followed by `detalles` detail rows numbered from 1; e.g. `detalles` 2 adds
// items 1 and 2 with debits 100 and 200, each with credit 0.25; `detalles` 0 gives the header
// only.
std::vector<std::string> Comprobante(int id, const std::string& tico, const std::string& prefijo,
                                     const std::string& numero, const std::string& fecha,
                                     int detalles, int impreso) {
    const std::string i = std::to_string(id);
    // The description literal is already quoted and holds a Windows-1252 byte; total and debits
    // are fixed, whatever the details add up to.
    std::vector<std::string> sql = {
        Insertar("COMPROBANTE_ENCABEZADO", {{"ENCO_CONSEC", i},
                                            {"TICO_COD", Literal(tico)},
                                            {"PRCO_PREF", Literal(prefijo)},
                                            {"ENCO_NUMERO", Literal(numero)},
                                            {"ENCO_FECHA", Literal(fecha)},
                                            {"ENCO_DESCRIPCION", "'n\xF3mina'"},
                                            {"ENCO_TOTAL", "1234.56"},
                                            {"ENCO_IMPRESO", std::to_string(impreso)},
                                            {"ENCO_DEBITOS", "1234.56"}})};
    for (int d = 1; d <= detalles; ++d)
        sql.push_back(Insertar("COMPROBANTE_DETALLE", {{"ENCO_CONSEC", i},
                                                       {"CODE_ITEM", std::to_string(d)},
                                                       {"CUEN_COD", "'510506'"},
                                                       {"CODE_DEBITO", std::to_string(100 * d)},
                                                       {"CODE_CREDITO", "0.25"}}));
    return sql;
}

// The shared shape of the plain document headers: an id, a prefix in PREF_PRE and a number, both
// quoted.
std::string Encabezado(const std::string& tabla, const std::string& columnaId, int id,
                       const std::string& columnaNumero, const std::string& prefijo,
                       const std::string& numero) {
    return Insertar(tabla, {{columnaId, std::to_string(id)},
                            {"PREF_PRE", Literal(prefijo)},
                            {columnaNumero, Literal(numero)}});
}

// The four helpers below differ only in table, id and number columns, and in a fixed prefix per
// table.
std::string FacturaVenta(int id, const std::string& numero) {
    return Encabezado("FACTURAS", "FACT_ID", id, "FACT_NUMERO", "FV", numero);
}
std::string FacturaCompra(int id, const std::string& numero) {
    return Encabezado("FACTURAS_COMPRA", "FACO_ID", id, "FACO_NUMERO", "FC", numero);
}
std::string Recibo(int id, const std::string& numero) {
    return Encabezado("RECIBOS_CAJA", "RECA_ID", id, "RECA_NUMERO", "RC", numero);
}
std::string Egreso(int id, const std::string& numero) {
    return Encabezado("EGRESOS", "EGRE_ID", id, "EGRE_NUMERO", "CE", numero);
}

// Fixed total of 50.00; the invoice is referenced both by its id and by its code.
std::string DevolucionCompra(int id, const std::string& prefijo, const std::string& numero,
                             int idFactura, const std::string& codigoFactura) {
    return Insertar("DEVOLUCIONES_COMPRAS", {{"DVCO_ID", std::to_string(id)},
                                             {"PREF_PRE", Literal(prefijo)},
                                             {"DVCO_NUMERO", Literal(numero)},
                                             {"DVCO_TOTAL", "50.00"},
                                             {"FACO_ID", std::to_string(idFactura)},
                                             {"DVCO_FACTURA", Literal(codigoFactura)}});
}

// The same as a purchase return, with sales columns; the invoice code comes before its id in the
// column list.
std::string DevolucionVenta(int id, const std::string& prefijo, const std::string& numero,
                            int idFactura, const std::string& codigoFactura) {
    return Insertar("DEVOLUCIONES_VENTAS", {{"DEVT_ID", std::to_string(id)},
                                            {"PREF_PRE", Literal(prefijo)},
                                            {"DEVT_NUMERO", Literal(numero)},
                                            {"DEVT_TOTAL", "50.00"},
                                            {"DEVT_FACTURA", Literal(codigoFactura)},
                                            {"FACT_ID", std::to_string(idFactura)}});
}

// Fixed value of 300.00, linked to the receipt by its id.
std::string AnticipoCliente(int id, const std::string& prefijo, const std::string& numero,
                            int idRecibo) {
    return Insertar("ANTICIPOS_CLIENTE", {{"ANCL_ID", std::to_string(id)},
                                          {"PREF_PRE", Literal(prefijo)},
                                          {"ANCL_NUMERO", Literal(numero)},
                                          {"ANCL_VALOR", "300.00"},
                                          {"RECA_ID", std::to_string(idRecibo)}});
}

// Fixed value of 300.00, linked to the payment by its id.
std::string AnticipoProveedor(int id, const std::string& prefijo, const std::string& numero,
                              int idEgreso) {
    return Insertar("ANTICIPOS_PROVEEDOR", {{"ANPR_ID", std::to_string(id)},
                                            {"PREF_PRE", Literal(prefijo)},
                                            {"ANPR_NUMERO", Literal(numero)},
                                            {"ANPR_VALOR", "300.00"},
                                            {"EGRE_ID", std::to_string(idEgreso)}});
}

std::string FilaQuePaga(const std::string& tabla, int id, int item, int tipo, int idDocumento,
                        const std::string& prefijo, const std::string& numero,
                        const std::string& valor) {
    // Header id column and column prefix of each table.
    static const std::map<std::string, std::pair<std::string, std::string>> kColumnas = {
        {"RECIBOS_CAJA_DETALLE", {"RECA_ID", "RCDE"}},
        {"EGRESOS_DETALLE", {"EGRE_ID", "EGDE"}},
        {"APLICACION_CLIENTE_DETALLE", {"APCL_ID", "APCD"}},
        {"APLICACION_PROVEEDOR_DETALLE", {"APPR_ID", "APPD"}},
    };
    // at() throws std::out_of_range for a table not in the map; e.g. "EGRESOS_DETALLE" gives
    // EGRE_ID and the columns EGDE_ITEM, EGDE_IDDOC, EGDE_PREFDOC, EGDE_NUMDOC and EGDE_VALOR.
    const auto& [columnaId, p] = kColumnas.at(tabla);
    return Insertar(tabla, {{columnaId, std::to_string(id)},
                            {p + "_ITEM", std::to_string(item)},
                            {"TIDO_COD", std::to_string(tipo)},
                            {p + "_IDDOC", std::to_string(idDocumento)},
                            {p + "_PREFDOC", Literal(prefijo)},
                            {p + "_NUMDOC", Literal(numero)},
                            {p + "_VALOR", valor}});
}

// All three column names come from the caller, and `valor` goes in unquoted.
std::string FilaConValor(const std::string& tabla, const std::string& columnaId, int id,
                         const std::string& columnaItem, int item, const std::string& columnaValor,
                         const std::string& valor) {
    return Insertar(tabla, {{columnaId, std::to_string(id)},
                            {columnaItem, std::to_string(item)},
                            {columnaValor, valor}});
}

// The account and bank prefix columns are fixed; the number and value columns are chosen by the
// caller.
std::string DocumentoBanco(const std::string& tabla, const std::string& columnaId, int id,
                           int cuenta, const std::string& prefijo, const std::string& columnaNumero,
                           const std::string& numero, const std::string& columnaValor,
                           const std::string& valor) {
    return Insertar(tabla, {{columnaId, std::to_string(id)},
                            {"CUBA_COD", std::to_string(cuenta)},
                            {"PRBA_PREF", Literal(prefijo)},
                            {columnaNumero, Literal(numero)},
                            {columnaValor, valor}});
}

// `factor` is SQL text and goes in unquoted, e.g. "12".
std::string UnidadArticulo(const std::string& articulo, const std::string& unidad,
                           const std::string& factor) {
    return Insertar("UNIDAD_ARTICULO", {{"ARTI_COD", Literal(articulo)},
                                        {"UNAR_UNIDAD", Literal(unidad)},
                                        {"UNAR_FACTOR", factor}});
}

// List and item are quoted; the price goes in as given.
std::string PrecioArticulo(const std::string& lista, const std::string& articulo,
                           const std::string& precio) {
    return Insertar(
        "PRECIOS_ARTICULO",
        {{"LIPR_COD", Literal(lista)}, {"ARTI_COD", Literal(articulo)}, {"PRAR_PRECIO", precio}});
}

// The component's code is built from the item number, e.g. item 3 gives 'B003' and item 10 gives
// 'B0010'.
std::string ComponenteArticulo(const std::string& articulo, int item, const std::string& cantidad) {
    return Insertar("ARTICULOS_PRODUCTO", {{"ARTI_COD", Literal(articulo)},
                                           {"ARPR_ITEM", std::to_string(item)},
                                           {"ARPR_COMPONENTE", "'B00" + std::to_string(item) + "'"},
                                           {"ARPR_CANTIDAD", cantidad}});
}

}  // namespace velmora::prueba
