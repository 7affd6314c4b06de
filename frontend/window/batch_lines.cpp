/*
 * Writes the command lines that encode, add pulldown and treat the sound, mostly as loops over the
 * files of the current directory. The patterns hold {name} marks and go through fill or fill_line,
 * where the user's texts are escaped. For the sound, audio_patterns picks the steps of a job with
 * their marks still in them, and audio_lines fills them all at the end.
 */
#include "frontend/window/batch_lines.h"

namespace zorbel {
namespace {

// insert keeps what is there already, so a caller's text wins over a directory of the same name.
std::string fill(std::string_view pattern, const Directories& directories, Texts texts = {}) {
    texts.insert({{"tools", directories.tools},
                  {"target", directories.target},
                  {"pulldown", directories.pulldown},
                  {"audio", directories.audio}});
    return fill_line(pattern, texts);
}

std::string loop_over_sources(const Directories& directories, const std::string& rate_switches,
                              std::string_view template_file) {
    // The switches arrive filled, so they are added behind the filled pattern and not put into it:
    // a 50% in them is 50%% by now, and a second pass would make it 50%%%%.
    return fill(R"(for %%a in ("*.avs","*.d2v") do "{tools}\Movra_024.exe" -i "%%a" -o "{target}\%%a.m2v")",
                directories) +
           rate_switches + fill_line(R"( -ini "{file}")", {{"file", template_file}});
}

std::string each_script(std::string_view output) {
    return R"(for %%a in ("*.avs") do "{tools}\wavi.exe" "%%a" ")" + std::string(output) + '"';
}

std::string each_wav(std::string_view tool, const std::string& arguments) {
    return R"(for %%a in ("*.wav") do "{tools}\)" + std::string(tool) + "\" " + arguments;
}

std::string resample(const std::string& output) {
    return each_wav("ssrc.exe", R"(--rate 48000 --normalize --twopass --dither {dither} "%%a" ")" + output + '"');
}

// In AC-3, acmod 2 is plain stereo and 7 is three front and two rear channels.
std::string encode_ac3(const std::string& channel_mode, const std::string& prefix = "") {
    return each_wav("aften.exe", R"("%%a" -acmod )" + channel_mode + R"( -readtoeof 1 -b {bitrate} "{audio}\)" +
                                     prefix + R"(%%a.ac3")");
}

// Every working file of the steps begins like the resampled track, so the user's own WAV files are not deleted.
Lines on_resampled_tracks(const Lines& steps) {
    // clip.avs gives QVaudio_clip.avs.wav and then 48k_QVaudio_clip.avs.wav. The first is deleted
    // before the steps run, or their loops over *.wav would take the track that isn't resampled as
    // well.
    Lines patterns = {each_script("QVaudio_%%a.wav"), resample("48k_%%a"), "del QVaudio_*"};
    patterns.insert(patterns.end(), steps.begin(), steps.end());
    patterns.emplace_back("del 48k_QVaudio_*.wav");
    return patterns;
}

// Left and right are split off and mixed into a centre, and the centre at half volume, low-passed
// at 150 Hz, makes the bass channel. They are merged as left, centre, right, left, right and bass,
// so the rear pair repeats the front. The steps read the files that earlier ones wrote, so their
// order is fixed.
Lines upmix() {
    Lines patterns = on_resampled_tracks({
        each_wav("sox.exe", R"(-V "%%a" -r 48000 -c1 "%%a"left.wav avg -l)"),
        each_wav("sox.exe", R"(-V "%%a" -r 48000 -c1 "%%a"right.wav avg -r)"),
        each_wav("soxmix.exe", R"(-V "%%a"left.wav "%%a"right.wav -r 48000 -c1 "%%a"center.wav)"),
        each_wav("sox.exe", R"(-V -v 0.5 "%%a"center.wav "%%a"lfe.wav lowp 150)"),
        each_wav("sox.exe", R"(-V -M "%%aleft.wav" "%%acenter.wav" "%%aright.wav" "%%aleft.wav" "%%aright.wav" )"
                            R"("%%alfe.wav" -c6 -t wav "%%asurroundfile.wav")"),
        encode_ac3("7", "6_channel_surround"),
    });
    patterns.push_back("del _Zorbel_*");
    return patterns;
}

Lines audio_patterns(AudioJob job) {
    switch (job) {
        case AudioJob::stereo_ac3: return on_resampled_tracks({encode_ac3("2")});
        case AudioJob::surround_ac3: return on_resampled_tracks({encode_ac3("7")});
        case AudioJob::upmix_ac3: return upmix();
        case AudioJob::export_resampled: return {each_script("QV_%%a.wav"), resample(R"({audio}\48k_%%a)"), "del QV_*"};
        // Leaves the switch for the return below it, which also gives the function a value on the
        // path past the cases.
        case AudioJob::export_plain: break;
    }
    return {each_script(R"({audio}\%%a.wav)")};
}

}  // namespace

std::string encode_line(const Directories& directories, const Bitrates& rates, std::string_view template_file) {
    const Texts texts = {{"average", rates.average}, {"maximum", rates.maximum}};
    return loop_over_sources(directories, fill_line(" -b {average} -maxbitrate {maximum}", texts), template_file);
}

std::string encode_line(const Directories& directories, const Quantisers& rates, std::string_view template_file) {
    // Both forms are filled from the same texts; without a limit the maximum is simply not named.
    const std::string mode = rates.limited ? " -cq_maxbitrate {q} -maxbitrate {maximum}" : " -cq {q}";
    const Texts texts = {
        {"q", rates.quantiser}, {"maximum", rates.maximum}, {"p", rates.p_factor}, {"b", rates.b_factor}};
    return loop_over_sources(directories, fill_line(mode + " -cq_pfactor {p} -cq_bfactor {b}", texts), template_file);
}

std::string encode_line(const Directories& directories, std::string_view template_file) {
    return loop_over_sources(directories, "", template_file);
}

std::string pulldown_line(const Directories& directories, std::string_view source_rate,
                          std::string_view destination_rate) {
    // %%a keeps its extension: the encoded clip.avs.m2v becomes clip.avs.m2v_dgpulldown.m2v.
    return fill(R"(for %%a in ("*.m2v") do "{tools}\DGPulldown.exe" "%%a" -srcfps {from} -destfps {to})"
                R"( -o "{pulldown}\%%a_dgpulldown.m2v")",
                directories, {{"from", source_rate}, {"to", destination_rate}});
}

Lines audio_lines(const Directories& directories, const AudioOptions& options, AudioJob job) {
    Lines lines = audio_patterns(job);
    for (std::string& line : lines) {
        // The patterns carry no user text until here, so each text is escaped once.
        line = fill(line, directories, {{"dither", options.dither}, {"bitrate", options.bitrate}});
    }
    return lines;
}

Lines encode_batch_closing() { return {"@echo If you applied it DGpulldown will now start.", "Exit"}; }

Lines pulldown_batch_closing(const Directories& directories, bool shut_down) {
    Lines lines;
    // start doesn't wait for the script it launches, so the batch goes on to the lines after it.
    // Exit ends the batch and has to stay last.
    if (shut_down) lines.push_back(fill(R"(start /min "ShutDown"/d"{tools}" "{tools}\shutdown.bat")", directories));
    lines.insert(lines.end(), {fill(R"(del "{target}\pulldownbatch.bat")", directories), "Exit"});
    return lines;
}

}  // namespace zorbel
