// Shared by the annotation tests: a scratch folder that is both the current
// folder (output files) and the database path (input files), and builders of
// MIT/AHA bytes written straight from the format definition.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include <wfdb/ecgcodes.h>
#include <wfdb/wfdb.h>

namespace annot_test {

using Bytes = std::vector<uint8_t>;

// MIT words: 16 bits little-endian, code in the top 6 bits.
inline void word(Bytes &b, unsigned code, unsigned data) {
    unsigned w = (code << 10) | (data & 0x3FF);
    b.push_back(w & 0xFF);
    b.push_back(w >> 8);
}
// SKIP: the word, then a 32-bit interval, high 16-bit word first.
inline void skip(Bytes &b, int32_t interval) {
    uint32_t u = static_cast<uint32_t>(interval);
    word(b, 59, 0);
    b.push_back((u >> 16) & 0xFF);
    b.push_back(u >> 24);
    b.push_back(u & 0xFF);
    b.push_back((u >> 8) & 0xFF);
}
inline void aux(Bytes &b, const std::string &text) {
    word(b, 63, static_cast<unsigned>(text.size()));
    b.insert(b.end(), text.begin(), text.end());
    if (text.size() & 1) b.push_back(0);
}
inline void eof(Bytes &b) { word(b, 0, 0); }

inline Bytes hex(const std::string &text) {
    Bytes b;
    for (size_t i = 0; i + 1 < text.size() + 1;) {
        while (i < text.size() && text[i] == ' ') ++i;
        if (i >= text.size()) break;
        b.push_back(static_cast<uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    return b;
}

inline void write_file(const std::string &path, const Bytes &b) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char *>(b.data()), static_cast<std::streamsize>(b.size()));
}
inline Bytes read_file(const std::string &path) {
    std::ifstream f(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Owns a counted aux buffer for an annotation to write.
struct Aux {
    std::vector<unsigned char> bytes;
    explicit Aux(const std::string &text) {
        bytes.push_back(static_cast<unsigned char>(text.size()));
        bytes.insert(bytes.end(), text.begin(), text.end());
    }
    unsigned char *get() { return bytes.data(); }
};

inline WFDB_Annotation ann(long time, int type, int sub = 0, int chan = 0, int num = 0,
                           unsigned char *aux = nullptr) {
    WFDB_Annotation a{};
    a.time = time;
    a.anntyp = static_cast<char>(type);
    a.subtyp = static_cast<signed char>(sub);
    a.chan = static_cast<unsigned char>(chan);
    a.num = static_cast<signed char>(num);
    a.aux = aux;
    return a;
}

inline std::string aux_text(const WFDB_Annotation &a) {
    if (!a.aux) return "<null>";
    return std::string(reinterpret_cast<const char *>(a.aux + 1), a.aux[0]);
}

class ScratchFolder : public testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/vord_annot_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        ASSERT_EQ(getcwd(old_, sizeof old_), old_);
        ASSERT_EQ(chdir(dir_.c_str()), 0);
        char path[] = ".";
        setwfdb(path);
        wfdbquiet();
    }
    void TearDown() override {
        annopen(nullptr, nullptr, 0);
        wfdbquit();
        wfdbverbose();
        ASSERT_EQ(chdir(old_), 0);
        std::string cmd = "rm -rf '" + dir_ + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    // Opens one annotator of record `rec`; returns annopen's status.
    int open(const char *name, int stat, const char *rec = "r") {
        std::string n = name, r = rec;
        WFDB_Anninfo a{&n[0], stat};
        return annopen(&r[0], &a, 1);
    }
    // Reads every annotation of input annotator n; *status gets the final code.
    std::vector<WFDB_Annotation> read_all(WFDB_Annotator n, int *status, std::vector<std::string> *texts = nullptr) {
        std::vector<WFDB_Annotation> out;
        WFDB_Annotation a;
        int rc;
        while ((rc = getann(n, &a)) == 0) {
            out.push_back(a);
            if (texts) texts->push_back(aux_text(a));
        }
        *status = rc;
        return out;
    }
    std::string dir_;
    char old_[4096];
};

}  // namespace annot_test
