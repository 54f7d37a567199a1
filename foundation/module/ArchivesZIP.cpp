// The module ArchivesZIP: ZIP archives over libzip (see ArchivesZIP.h). The
// only code of the programs that links libzip.
#include "ArchivesZIP.h"

#include <QObject>

#include <zip.h>

namespace oka {

static_assert(ErreurPasZip == ZIP_ER_NOZIP && ErreurIncoherente == ZIP_ER_INCONS
              && ErreurMotDePasse == ZIP_ER_WRONGPASSWD);

namespace {

QString texteCode(int code)
{
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    const QString t = QString::fromUtf8(zip_error_strerror(&e));
    zip_error_fini(&e);
    return t;
}

class FluxLibzip final : public FluxZIP {
public:
    explicit FluxLibzip(zip_file_t* f) : f_(f) {}
    ~FluxLibzip() override { zip_fclose(f_); }
    qint64 lit(char* tampon, qint64 taille) override
    {
        return qint64(zip_fread(f_, tampon, zip_uint64_t(taille)));
    }
    QString erreur() const override { return QString::fromUtf8(zip_file_strerror(f_)); }

private:
    zip_file_t* f_;
};

class ArchiveLibzip final : public ArchiveZIP {
public:
    ArchiveLibzip(zip_t* za, const QByteArray& octets = QByteArray()) : za_(za), octets_(octets) {}
    ~ArchiveLibzip() override
    {
        if (za_)
            zip_discard(za_);
    }

    qint64 nombre() const override { return qint64(zip_get_num_entries(za_, 0)); }

    bool nom(qint64 i, bool brut, QByteArray& octets) override
    {
        const char* c = zip_get_name(za_, zip_uint64_t(i), brut ? ZIP_FL_ENC_RAW : ZIP_FL_ENC_GUESS);
        if (!c)
            return false;
        octets = QByteArray(c);
        return true;
    }

    bool decrit(qint64 i, EntreeZIP& entree) override
    {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za_, zip_uint64_t(i), 0, &st) != 0)
            return false;
        entree.tailleConnue = st.valid & ZIP_STAT_SIZE;
        entree.taille = entree.tailleConnue ? qint64(st.size) : 0;
        entree.chiffree = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
        return true;
    }

    qint64 cherche(const QByteArray& nom) override
    {
        return qint64(zip_name_locate(za_, nom.constData(), ZIP_FL_NOCASE | ZIP_FL_ENC_GUESS));
    }

    QByteArray commentaire() override
    {
        int longueur = 0;
        const char* c = zip_get_archive_comment(za_, &longueur, ZIP_FL_ENC_GUESS);
        return c && longueur > 0 ? QByteArray(c, longueur) : QByteArray();
    }

    std::unique_ptr<FluxZIP> ouvre(qint64 i, const QByteArray* motDePasse, int& erreur, QString& texte) override
    {
        zip_file_t* f = motDePasse ? zip_fopen_index_encrypted(za_, zip_uint64_t(i), 0, motDePasse->constData())
                                   : zip_fopen_index(za_, zip_uint64_t(i), 0);
        if (!f) {
            erreur = zip_error_code_zip(zip_get_error(za_));
            texte = QString::fromUtf8(zip_strerror(za_));
            zip_error_clear(za_);
            return nullptr;
        }
        erreur = 0;
        return std::make_unique<FluxLibzip>(f);
    }

    QString erreur() const override { return QString::fromUtf8(zip_strerror(za_)); }

    bool ajoute(const QByteArray& nom, const QByteArray& donnees, int niveau, qint64 modification) override
    {
        zip_source_t* src = zip_source_buffer(za_, donnees.constData(), zip_uint64_t(donnees.size()), 0);
        if (!src)
            return false;
        const zip_int64_t idx = zip_file_add(za_, nom.constData(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
        if (idx < 0) {
            zip_source_free(src);
            return false;
        }
        const auto u = zip_uint64_t(idx);
        if (niveau == 0)
            zip_set_file_compression(za_, u, ZIP_CM_STORE, 0);
        else
            zip_set_file_compression(za_, u, ZIP_CM_DEFLATE, zip_uint32_t(niveau));
        if (modification >= 0)
            zip_file_set_mtime(za_, u, time_t(modification), 0);
        return true;
    }

    void fixeCommentaire(const QByteArray& commentaire) override
    {
        const QByteArray c = commentaire.left(0xFFFF);
        zip_set_archive_comment(za_, c.constData(), zip_uint16_t(c.size()));
    }

    bool termine(QString& texte) override
    {
        if (zip_close(za_) != 0) {
            texte = QString::fromUtf8(zip_strerror(za_));
            return false;   // discarded by the destructor
        }
        za_ = nullptr;
        return true;
    }

private:
    zip_t* za_;
    QByteArray octets_;   // the bytes of an archive read from memory
};

int drapeaux(FabriqueArchivesZIP::Mode mode)
{
    switch (mode) {
    case FabriqueArchivesZIP::Mode::Lecture: return ZIP_RDONLY;
    case FabriqueArchivesZIP::Mode::Verification: return ZIP_RDONLY | ZIP_CHECKCONS;
    case FabriqueArchivesZIP::Mode::Ajout: return ZIP_CREATE;
    case FabriqueArchivesZIP::Mode::Remplacement: return ZIP_CREATE | ZIP_TRUNCATE;
    }
    return ZIP_RDONLY;
}

} // namespace

class FabriqueLibzip : public QObject, public FabriqueArchivesZIP {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID OKA_FABRIQUE_ARCHIVES_ZIP_IID)
    Q_INTERFACES(oka::FabriqueArchivesZIP)

public:
    std::unique_ptr<ArchiveZIP> ouvre(const QByteArray& chemin, Mode mode, int& erreur) override
    {
        erreur = 0;
        zip_t* za = zip_open(chemin.constData(), drapeaux(mode), &erreur);
        return za ? std::make_unique<ArchiveLibzip>(za) : nullptr;
    }

    std::unique_ptr<ArchiveZIP> ouvreMemoire(const QByteArray& octets, Mode mode, int& erreur) override
    {
        zip_error_t e;
        zip_error_init(&e);
        zip_source_t* source = zip_source_buffer_create(octets.constData(), zip_uint64_t(octets.size()), 0, &e);
        zip_t* za = source ? zip_open_from_source(source, drapeaux(mode) & ~(ZIP_CREATE | ZIP_TRUNCATE), &e)
                           : nullptr;
        erreur = zip_error_code_zip(&e);
        zip_error_fini(&e);
        if (!za) {
            if (source)
                zip_source_free(source);
            return nullptr;
        }
        erreur = 0;
        return std::make_unique<ArchiveLibzip>(za, octets);
    }

    QString texte(int erreur) const override { return texteCode(erreur); }
};

} // namespace oka

#include "ArchivesZIP.moc"
