#include "transfer/lectura_anticipada.h"

#include <algorithm>

#include "basedatos/sql.h"
#include "transfer/grupo.h"
#include "transfer/pasos.h"

namespace velmora {

namespace {

// A group select's list of ids goes as long as one of these, its last id repeated (the same
// document twice changes nothing): each table's select is prepared in a few lengths only.
constexpr size_t kLargos[] = {1, 4, 16, kEntradasPorGrupo};
constexpr size_t kMayorLista = kEntradasPorGrupo;

// A row's message holds 64 KB at most: large objects go inline up to this many bytes, less
// where a row holds many.
constexpr int kEnLineaMaximo = 8000;
constexpr int kMensajeDisponible = 48000;

// What a stop or a lost connection raises leaves the read-ahead as it is: it ends the run.
bool TerminaLaCorrida(const ErrorBaseDatos& error, Transaccion& transaccion) {
    return error.esCancelacion() || error.esConexionPerdida() ||
           dynamic_cast<const ErrorConexionPerdida*>(&error) ||
           transaccion.sesion().vigilada().perdida();
}

std::string Clave(const std::string& texto, int64_t id) {
    return texto + '\n' + std::to_string(id);
}

bool Entero(const Campo& campo) {
    const TipoDato t = campo.tipoDato();
    return t == TipoDato::Smallint || t == TipoDato::Entero || t == TipoDato::Largeint;
}

std::string Citado(const std::string& nombre) {
    return "\"" + nombre + "\"";
}

}  // namespace

struct LecturaAnticipada::Forma {
    std::vector<Campo> campos;  // as the families' "select *" gives them
    // Large objects read as two columns: their bytes as text where they fit, or the object.
    std::vector<bool> objeto;
    int posicionId = -1;
    std::string porDocumento;  // the families' text
    std::string inicio;        // the group select, up to its list of ids

    std::string texto(size_t largo) const {
        std::string t = inicio;
        for (size_t i = 0; i < largo; ++i) t += i ? ", ?" : "?";
        return t + ")";
    }
};

LecturaAnticipada::LecturaAnticipada(Transaccion& encabezados, Transaccion& detalles, Sql diario,
                                     std::function<bool(const EntradaAuditoria&)> seleccionada)
    : encabezados_(encabezados),
      detalles_(detalles),
      diario_(std::move(diario)),
      seleccionada_(std::move(seleccionada)) {}

LecturaAnticipada::~LecturaAnticipada() = default;

void LecturaAnticipada::entrada(const EntradaAuditoria& e) {
    actual_.reset();
    buscada_.reset();
    const auto en = std::find(ventana_.begin(), ventana_.end(), e.id);
    if (en != ventana_.end()) {
        actual_ = inicioVentana_ + size_t(en - ventana_.begin());
        if (!retener_) olvidarAntesDe(*actual_);
        return;
    }
    // Beyond the window: what it holds is passed.
    ventana_.clear();
    pedidos_.clear();
    leidas_.clear();
    leidasEn_.clear();
    buscada_ = e.id;
}

void LecturaAnticipada::olvidarAntesDe(size_t posicion) {
    std::erase_if(leidas_, [&](const auto& l) { return l.second.ultima < posicion; });
    std::erase_if(pedidos_, [&](const Pedido& p) { return p.posicion < posicion; });
}

bool LecturaAnticipada::servir(Consulta& consulta, const Sql& sentencia) {
    if (sentencia.valores.size() != 1 || sentencia.valores[0].clase() != Valor::Clase::Entero)
        return false;
    const std::string clave = Clave(sentencia.texto, sentencia.valores[0].como<int64_t>());
    Transaccion& transaccion = consulta.transaccion();
    auto servida = [&] {
        const auto it = leidas_.find(clave);
        if (it == leidas_.end() || it->second.transaccion != &transaccion) return false;
        consulta.llenar(sentencia, it->second.forma->campos, it->second.filas);
        return true;
    };
    if (servida()) return true;
    if (buscada_) llenarVentana();
    if (!actual_) return false;
    // Each transaction's documents are read at its first read of the window, as the family's
    // own first read would start it.
    if (std::find(leidasEn_.begin(), leidasEn_.end(), &transaccion) == leidasEn_.end()) {
        leidasEn_.push_back(&transaccion);
        leerPara(transaccion);
    }
    return servida();
}

void LecturaAnticipada::llenarVentana() {
    const int64_t buscada = *buscada_;
    buscada_.reset();
    if (agotada_) return;
    try {
        if (!flujo_) {
            flujo_ = std::make_unique<Consulta>(encabezados_, "QDiarioAnticipado");
            flujo_->texto(diario_);
            flujo_->abrirFlujo();
        }
        // The journal rows before the entry in progress were passed without reads.
        while (!flujo_->fin() && flujo_->valor("AUDI_ID").comoEntero() != buscada) {
            flujo_->siguiente();
            ++leidasDelDiario_;
        }
        if (flujo_->fin()) {
            agotada_ = true;
            return;
        }
        inicioVentana_ = leidasDelDiario_;
        while (!flujo_->fin() && ventana_.size() < size_t(kEntradasPorGrupo)) {
            const EntradaAuditoria e = EntradaAuditoria::Leer(*flujo_);
            planear(e, inicioVentana_ + ventana_.size());
            ventana_.push_back(e.id);
            flujo_->siguiente();
            ++leidasDelDiario_;
        }
        actual_ = inicioVentana_;
    } catch (const ErrorBaseDatos& error) {
        if (TerminaLaCorrida(error, encabezados_)) throw;
        // Nothing more is read ahead: every entry reads its own document.
        agotada_ = true;
        flujo_.reset();
        ventana_.clear();
        pedidos_.clear();
        actual_.reset();
    }
}

// The selects the entry's family asks for by id (transfer/copiar_documento.cpp,
// transfer/comprobantes.cpp): its header, and the details of a header it writes.
void LecturaAnticipada::planear(const EntradaAuditoria& e, size_t posicion) {
    if (seleccionada_ && !seleccionada_(e)) return;
    const DescriptorTipoDoc* t = BuscarTipoDoc(e.tipo);
    if (!t || t->familia == Familia::Maestros) return;
    // Annulments and deletions read nothing of the origin; a voucher's annulment is copied.
    if (e.operacion == "D" || (e.operacion == "A" && t->familia != Familia::Comprobante)) return;
    // An id that is not a plain integer fails its own select, as it does without read-ahead.
    const Valor id = ValorLlano(e.idDocumento);
    if (id.clase() != Valor::Clase::Entero) return;
    const int64_t n = id.comoEntero();
    pedidos_.push_back({&encabezados_, &t->tablaEncabezado, &t->columnaId, n, posicion});
    for (const TablaDetalle& d : t->detalles) {
        pedidos_.push_back({&detalles_, &d.tabla, &d.columnaId, n, posicion});
        if (t->familia == Familia::Comprobante) break;  // its first detail table alone
    }
}

void LecturaAnticipada::leerPara(Transaccion& transaccion) {
    // Each table's ids, with the last entry that asks for each.
    std::map<std::pair<std::string, std::string>, std::map<int64_t, size_t>> porTabla;
    for (const Pedido& p : pedidos_) {
        if (p.transaccion != &transaccion) continue;
        size_t& ultima = porTabla[{*p.tabla, *p.columnaId}][p.id];
        ultima = std::max(ultima, p.posicion);
    }
    std::erase_if(pedidos_, [&](const Pedido& p) { return p.transaccion == &transaccion; });
    for (const auto& [tabla, ids] : porTabla)
        leerTabla(transaccion, tabla.first, tabla.second, ids);
}

void LecturaAnticipada::leerTabla(Transaccion& transaccion, const std::string& tabla,
                                  const std::string& columnaId,
                                  const std::map<int64_t, size_t>& ids) {
    std::shared_ptr<const Forma> f;
    try {
        f = forma(transaccion, tabla, columnaId);
    } catch (const ErrorBaseDatos& error) {
        if (TerminaLaCorrida(error, transaccion)) throw;
        return;  // its documents are read one by one
    }
    if (!f) return;
    std::vector<int64_t> lista;
    for (const auto& [id, ultima] : ids) lista.push_back(id);
    for (size_t desde = 0; desde < lista.size(); desde += kMayorLista) {
        const std::vector<int64_t> parte(
            lista.begin() + long(desde),
            lista.begin() + long(std::min(lista.size(), desde + kMayorLista)));
        const size_t largo = *std::find_if(std::begin(kLargos), std::end(kLargos),
                                           [&](size_t l) { return l >= parte.size(); });
        std::vector<Valor> valores;
        for (size_t i = 0; i < largo; ++i)
            valores.emplace_back(parte[std::min(i, parte.size() - 1)]);
        Sql sentencia(f->texto(largo), std::move(valores));
        std::map<int64_t, std::vector<std::vector<Valor>>> filas;
        try {
            Consulta q(transaccion, "QAnticipada");
            q.texto(std::move(sentencia));
            q.abrir();
            for (; !q.fin(); q.siguiente()) {
                std::vector<Valor> fila;
                fila.reserve(f->campos.size());
                int k = 0;
                for (size_t i = 0; i < f->campos.size(); ++i) {
                    if (!f->objeto[i]) {
                        fila.push_back(q.valor(k++));
                        continue;
                    }
                    const Valor& enLinea = q.valor(k++);
                    const Valor& objeto = q.valor(k++);
                    if (enLinea.esNulo())
                        fila.push_back(objeto);
                    else
                        fila.emplace_back(Blob{enLinea.como<std::string>()});
                }
                const Valor& id = fila[size_t(f->posicionId)];
                if (!id.esNulo()) filas[id.comoEntero()].push_back(std::move(fila));
            }
        } catch (const ErrorBaseDatos& error) {
            if (TerminaLaCorrida(error, transaccion)) throw;
            continue;  // these documents are read one by one
        }
        for (int64_t id : parte)
            leidas_[Clave(f->porDocumento, id)] =
                Leida{f, std::move(filas[id]), &transaccion, ids.at(id)};
    }
}

// The table's fields, as the families' select gives them, read once for the run; null when
// its documents are better read one by one (an id that is no integer).
std::shared_ptr<const LecturaAnticipada::Forma> LecturaAnticipada::forma(
    Transaccion& transaccion, const std::string& tabla, const std::string& columnaId) {
    const auto hecha = formas_.find(tabla);
    if (hecha != formas_.end()) return hecha->second;
    Consulta q(transaccion, "QAnticipada");
    q.texto("select * from " + Minusculas(tabla));
    q.describir();
    auto f = std::make_shared<Forma>();
    for (int i = 0; i < q.cantidadCampos(); ++i) f->campos.push_back(q.campo(i));
    q.cerrar();
    std::shared_ptr<const Forma> resultado;
    for (size_t i = 0; i < f->campos.size(); ++i)
        if (Minusculas(f->campos[i].columna) == Minusculas(columnaId)) f->posicionId = int(i);
    bool nombrados = true;
    for (const Campo& c : f->campos) nombrados = nombrados && !c.columna.empty();
    if (f->posicionId >= 0 && Entero(f->campos[size_t(f->posicionId)]) && nombrados) {
        int objetos = 0, fijo = 0;
        for (const Campo& c : f->campos) {
            if (c.tipoDato() == TipoDato::Blob || c.tipoDato() == TipoDato::Memo)
                ++objetos;
            else
                fijo += int(c.longitud) + 4;
        }
        const int enLinea =
            objetos ? std::min(kEnLineaMaximo, (kMensajeDisponible - fijo) / objetos) : 0;
        const std::string largo = std::to_string(enLinea);
        std::string columnas;
        for (const Campo& c : f->campos) {
            const bool objeto =
                enLinea > 0 && (c.tipoDato() == TipoDato::Blob || c.tipoDato() == TipoDato::Memo);
            f->objeto.push_back(objeto);
            const std::string n = Citado(c.columna);
            columnas += columnas.empty() ? "" : ", ";
            if (!objeto) {
                columnas += n;
                continue;
            }
            // The bytes as they are: no character set stands between them and the value.
            columnas += "case when octet_length(" + n + ") <= " + largo + " then cast(" + n +
                        " as varchar(" + largo + ") character set octets) end, case when " +
                        "octet_length(" + n + ") > " + largo + " then " + n + " end";
        }
        f->porDocumento = LecturaPorId(tabla, columnaId, "0").texto;
        f->inicio = "select " + columnas + " from " + Minusculas(tabla) + " where " +
                    Minusculas(columnaId) + " in (";
        resultado = std::move(f);
    }
    formas_[tabla] = resultado;
    return resultado;
}

}  // namespace velmora
