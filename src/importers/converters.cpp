/*
 * Connects the decoder's output to the writers: a table maps each document kind to a function, and
 * the steps are run through it one by one in their order. The lambdas in the table differ mainly
 * in which part of the step they pass on, so a step must have the part its kind reads. Results,
 * skips and the current source label go into the shared Importer.
 */
#include "importers/converters.h"

#include "importers/capture_import.h"
#include "importers/client_export_import.h"
#include "importers/collection_writer.h"
#include "importers/environment_import.h"
#include "importers/http_file_import.h"
#include "importers/import_messages.h"
#include "importers/openapi_import.h"
#include "importers/v3_import.h"

namespace lk::importers {

// The switch has no default, so compilers that check enum switches can point out a kind added
// without a label. The empty text is only for a value outside the cases.
std::string_view document_kind_label(DocumentKind kind)
{
    switch (kind) {
    case DocumentKind::PostmanCollection: return "Postman collection";
    case DocumentKind::PostmanEnvironment: return "Postman environment";
    case DocumentKind::PostmanGlobals: return "Postman globals";
    case DocumentKind::OpenApi: return "OpenAPI/Swagger";
    case DocumentKind::Har: return "HAR";
    case DocumentKind::InsomniaV4: return "Insomnia v4";
    case DocumentKind::InsomniaV5: return "Insomnia v5";
    case DocumentKind::HoppscotchCollection: return "Hoppscotch collection";
    case DocumentKind::HoppscotchEnvironment: return "Hoppscotch environment";
    case DocumentKind::CharlesSession: return "Charles JSON";
    case DocumentKind::FiddlerArchive: return "Fiddler SAZ";
    case DocumentKind::V3Folder: return "Postman v3 collection folder";
    case DocumentKind::V3Environment: return "Postman v3 environment";
    case DocumentKind::YamlDocument: return "YAML";
    case DocumentKind::HttpFiles: return ".http";
    }
    return "";
}

// Of the kinds labelled above only YamlDocument gets no converter, so a step of that kind would
// end up among the skipped ones.
ConverterTable default_converters()
{
    ConverterTable table;
    table.add(DocumentKind::PostmanCollection, [](Importer& importer, const DocumentStep& step) {
        return import_postman_collection(importer, step.label, step.document);
    });
    // The last argument tells globals from an ordinary environment; both kinds share one importer.
    table.add(DocumentKind::PostmanEnvironment, [](Importer& importer, const DocumentStep& step) {
        return import_environment(importer, step.label, step.document, false);
    });
    table.add(DocumentKind::PostmanGlobals, [](Importer& importer, const DocumentStep& step) {
        return import_environment(importer, step.label, step.document, true);
    });
    table.add(DocumentKind::OpenApi, [](Importer& importer, const DocumentStep& step) {
        return import_openapi(importer, step.label, step.document);
    });
    table.add(DocumentKind::Har,
        [](Importer& importer, const DocumentStep& step) { return import_har(importer, step.label, step.document); });
    // Gets the bytes of the whole archive, which the decoder puts in the text of the step.
    table.add(DocumentKind::FiddlerArchive, [](Importer& importer, const DocumentStep& step) {
        return import_fiddler_archive(importer, step.label, step.text);
    });
    table.add(DocumentKind::CharlesSession, [](Importer& importer, const DocumentStep& step) {
        return import_charles_session(importer, step.label, step.document);
    });
    // The folder is dereferenced unchecked: whoever builds a V3Folder step must set it, as the
    // decoder does in both places.
    table.add(DocumentKind::V3Folder, [](Importer& importer, const DocumentStep& step) {
        return import_v3_folder(importer, step.label, *step.folder);
    });
    table.add(DocumentKind::V3Environment, [](Importer& importer, const DocumentStep& step) {
        return import_v3_environment(importer, step.label, step.text, step.is_global);
    });
    table.add(DocumentKind::HttpFiles, import_http_files);
    using client_exports::ExportKind;
    // The four export kinds share one importer. Each lambda copies its export kind, because the
    // loop variable is gone by the time the converter runs.
    for (auto [document_kind, export_kind] : {std::pair {DocumentKind::InsomniaV4, ExportKind::InsomniaV4},
             std::pair {DocumentKind::InsomniaV5, ExportKind::InsomniaV5},
             std::pair {DocumentKind::HoppscotchCollection, ExportKind::HoppscotchCollection},
             std::pair {DocumentKind::HoppscotchEnvironment, ExportKind::HoppscotchEnvironment}})
        table.add(document_kind, [export_kind](Importer& importer, const DocumentStep& step) {
            return import_insomnia_hoppscotch(importer, step.label, step.document, export_kind);
        });
    return table;
}

// An error from a converter ends the replay at once: later steps and the .http environments are
// then not imported. A kind without a converter is no error and the loop goes on.
VoidResult write_steps(Importer& importer, const DecodedImport& decoded, const ConverterTable& converters,
    const std::function<void(std::size_t, std::size_t)>& progress)
{
    // Added rather than assigned, so documents counted in the report earlier are kept.
    importer.report.documents += decoded.documents;
    const auto total = decoded.steps.size();
    std::size_t done = 0;
    for (const auto& step : decoded.steps) {
        if (const auto* skipped = std::get_if<SkipStep>(&step)) {
            add_skipped(importer, skipped->label, skipped->reason);
        } else {
            const auto& document = std::get<DocumentStep>(step);
            importer.source = document.label;
            if (const Converter* converter = converters.find(document.kind))
                TRY((*converter)(importer, document));
            else
                add_skipped(importer, document.label,
                    localized_message(importer.language, texts::not_converted_yet,
                        {{"format", std::string(document_kind_label(document.kind))}}));
        }
        // The callback may be empty, and calling an empty std::function throws. Skipped steps
        // count as well: three steps report 1, 2 and 3 of 3.
        if (progress)
            progress(++done, total);
    }
    // The environments are kept beside the steps, not among them, so they need this call of their
    // own after the loop.
    return import_http_environments(importer, decoded);
}

} // namespace lk::importers
