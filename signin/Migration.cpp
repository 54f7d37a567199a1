#include "Migration.h"

#include <algorithm>

#include "Contexte.h"
#include "Enregistrement.h"
#include "Fichiers.h"
#include "Groupes.h"
#include "Interaction.h"
#include "NombresVB.h"

#include <QFile>

namespace oka {

namespace {

QString remplace(QString t, std::initializer_list<std::pair<const char*, const char*>> paires)
{
    for (const auto& [de, vers] : paires)
        t.replace(QString::fromUtf8(de), QString::fromUtf8(vers));
    return t;
}

QString fichier(const Contexte& ctx, const QString& nom)
{
    return resoutNom(ctx.dossierEtablissement, nom);
}

// Lines of a record text, without their CR LF.
QStringList lignes(const QString& texte)
{
    QStringList l = texte.split(CRLF);
    if (!l.isEmpty() && l.last().isEmpty())
        l.removeLast();
    return l;
}

} // namespace

QString ConvertitLigneResultat(const QString& ligne)
{
    QString t = remplace(ligne, {{"[date]", "[DT]"}, {"[exo]", "[FC]"}, {"[detail]", "[DET]"}, {"[note]", "[SC]"}});
    t = barresEnLignes(t);
    t = EcritCle(QStringLiteral("[SC]"), t, DecimalSimple(Val(LitCle(QStringLiteral("[SC]"), t)) * 10.0));
    QString date = LitCle(QStringLiteral("[DT]"), t);
    date.remove(QLatin1Char('-'));
    t = EcritCle(QStringLiteral("[DT]"), t, date);
    return lignesEnBarres(t);
}

bool ConvertitFormatAncien(const Contexte& ctx)
{
    Sablier sablier;
    const QString source = fichier(ctx, QStringLiteral("eleves.txt"));
    const QString t = ChargeFichier(source);
    bool ok = true;
    for (int g = 0; g <= 99; ++g) {
        const QString gg = NumeroGroupe(g);
        if (!t.contains(QLatin1Char('[') + gg + QStringLiteral("__grp]")))
            continue;
        QString groupe = QStringLiteral("[NOM]\r\n[MOT_PASSE_ELEVE]\r\n[NBP]\r\n");
        groupe = EcritCle(QStringLiteral("[NOM]"), groupe, LitCle(QLatin1Char('[') + gg + QStringLiteral("__grp]"), t));
        groupe = EcritCle(QStringLiteral("[MOT_PASSE_ELEVE]"), groupe, LitCle(QLatin1Char('[') + gg + QStringLiteral("__mop]"), t));
        groupe = EcritCle(QStringLiteral("[NBP]"), groupe, LitCle(QLatin1Char('[') + gg + QStringLiteral("__nbp]"), t));
        ok = SauveEnregistrement(CheminGroupe(ctx, g), groupe) && ok;
        for (int s = 0; s <= DERNIER_EMPLACEMENT; ++s) {
            const QString id = IdentifiantEleve(g, s);
            if (!t.contains(QLatin1Char('[') + id + QStringLiteral("nom]")))
                continue;
            QString eleve = QStringLiteral("[_NOM]\r\n[_AFA]\r\n[_MOP]\r\n");
            eleve = EcritCle(QStringLiteral("[_NOM]"), eleve, LitCle(QLatin1Char('[') + id + QStringLiteral("nom]"), t));
            eleve = EcritCle(QStringLiteral("[_AFA]"), eleve, LitCle(QLatin1Char('[') + id + QStringLiteral("afa]"), t));
            eleve = EcritCle(QStringLiteral("[_MOP]"), eleve, LitCle(QLatin1Char('[') + id + QStringLiteral("mop]"), t));
            ok = EcritFichier(CheminEleve(ctx, g, s), eleve) && ok;
        }
        const QString bilans = fichier(ctx, gg + QStringLiteral("_bilans.txt"));
        if (!FichierExiste(bilans))
            continue;
        // Results are gathered per pupil and each record written once.
        QMap<QString, QString> ajouts;
        for (const QString& l : lignes(ChargeFichier(bilans))) {
            if (l.isEmpty() || !l.startsWith(QLatin1String("[elv]")) || l.size() < 10)
                continue;
            // The pupil is named by exactly four digits, then the field
            // separator: "xx12", " 012", "+012" or "00123" name no pupil (a
            // failed number conversion must not read as group 00), and the
            // line is dropped like the result of a missing pupil.
            const QString id = l.mid(5, 4);
            const bool quatreChiffres = std::all_of(id.cbegin(), id.cend(), [](QChar c) {
                return c >= QLatin1Char('0') && c <= QLatin1Char('9');
            });
            if (!quatreChiffres || l.at(9) != QLatin1Char('|'))
                continue;
            ajouts[id] += ConvertitLigneResultat(l).mid(10) + CRLF;
        }
        bool bilansOk = true;
        for (auto it = ajouts.cbegin(); it != ajouts.cend(); ++it) {
            const QString id = it.key();
            const int eg = id.left(2).toInt(), es = id.mid(2, 2).toInt();
            const QString chemin = CheminEleve(ctx, eg, es);
            if (!FichierExiste(chemin) || id.size() != 4 || es > DERNIER_EMPLACEMENT)
                continue;   // a result whose pupil does not exist is dropped
            QString e = ChargeFichier(chemin);
            bilansOk = EcritFichier(chemin, e + it.value()) && bilansOk;
        }
        if (bilansOk)
            QFile::remove(bilans);
        ok = ok && bilansOk;
    }
    if (!ok)
        return false;
    QFile::remove(source);
    return ConvertitParametres(ctx);
}

bool ConvertitFormatIntermediaire(const Contexte& ctx)
{
    Sablier sablier;
    bool ok = true;
    for (int g = 0; g <= 99; ++g) {
        const QString gg = NumeroGroupe(g);
        const QString ancien = fichier(ctx, gg + QStringLiteral("_grp.txt"));
        if (!FichierExiste(ancien))
            continue;
        const QString nouveau = CheminGroupe(ctx, g);
        bool groupeOk = true;
        if (FichierExiste(nouveau)) {
            // A record already in today's format is not touched; the old one is
            // kept aside under another name rather than deleted.
            groupeOk = QFile::rename(ancien, ancien + QStringLiteral(".ancien"));
        } else {
            const QString t = remplace(ChargeFichier(ancien), {{"[nom]", "[NOM]"}, {"[mop]", "[MOT_PASSE_ELEVE]"},
                                                               {"[nbp]", "[NBP]"}, {"[abandon]", "[ABANDON]"}});
            groupeOk = SauveEnregistrement(nouveau, t) && QFile::remove(ancien);
        }
        ok = ok && groupeOk;
        for (int s = 0; s <= 44; ++s) {
            const QString chemin = CheminEleve(ctx, g, s);
            if (!FichierExiste(chemin))
                continue;
            QString sortie;
            for (const QString& l : lignes(ChargeFichier(chemin))) {
                if (l.startsWith(QLatin1String("[_nom]")))
                    sortie += QStringLiteral("[_NOM]") + l.mid(6) + CRLF;
                else if (l.startsWith(QLatin1String("[_afa]")))
                    sortie += QStringLiteral("[_AFA]") + l.mid(6) + CRLF;
                else if (l.startsWith(QLatin1String("[_mop]")))
                    sortie += QStringLiteral("[_MOP]") + l.mid(6) + CRLF;
                else if (l.startsWith(QLatin1String("[date]")))
                    sortie += ConvertitLigneResultat(l) + CRLF;
                else if (l.startsWith(QLatin1String("[_NOM]")) || l.startsWith(QLatin1String("[_AFA]"))
                         || l.startsWith(QLatin1String("[_MOP]")) || l.startsWith(QLatin1String("[DT]")))
                    sortie += l + CRLF;   // already converted (an interrupted earlier run)
            }
            ok = EcritFichier(chemin, sortie) && ok;
        }
    }
    if (!ok)
        return false;
    return ConvertitParametres(ctx);
}

bool ConvertitParametres(const Contexte& ctx)
{
    const QString dat = fichier(ctx, QStringLiteral("param.dat"));
    if (!FichierExiste(dat))
        return true;
    const QString converti = remplace(ChargeFichier(dat), {{"[astuce]", "[ASTUCE]"}, {"[nag]", "[ELV_CREER_GROUPE]"},
                                                           {"[nie]", "[ELV_AUTO_INSCRIPTION]"}, {"[mop]", "[MOP]"},
                                                           {"[separateur]", "[SEPARATEUR]"}});
    const QString txt = ctx.cheminParam();
    QString resultat = converti;
    if (FichierExiste(txt)) {
        // param.txt already there: its own values win; the old file only adds
        // the settings it lacks.
        resultat = ChargeFichier(txt);
        for (const QString& l : lignes(converti)) {
            const qsizetype f = l.indexOf(QLatin1Char(']'));
            if (f < 0)
                continue;
            const QString cle = l.left(f + 1);
            if (LitCle(cle, resultat).isEmpty())
                resultat = EcritCle(cle, resultat, l.mid(f + 1));
        }
    }
    if (!SauveEnregistrement(txt, resultat))
        return false;
    return QFile::remove(dat);
}

} // namespace oka
