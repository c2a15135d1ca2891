#pragma once

#include "acquisition/framedecoder.h"
#include "report/reportrequest.h"
#include "sampleexam.h"
#include "storage/recordadapter.h"

namespace quorvex::testing {

// The sample exam's report as the program composes it: its texts, the recording decoded from the
// history ring, the review position 300.
inline ReportRequest sampleReportRequest(LeadSamples& samples, const ReportOptions& options)
{
    DeviceStatus status;
    FrameDecoder decoder(samples, status);
    samples.setDecoder(&decoder);
    recordSampleEcg(samples);
    samples.rebuildFromHistory();
    samples.setDecoder(nullptr);
    ReportRequest request;
    request.options = options;
    request.texts = reportTexts(examFrom(sampleExamData()), QDate(2025, 3, 15));
    request.texts.gainText = QStringLiteral("Ganho : 10mm/mV");
    request.texts.filterText = QStringLiteral("Filtro : Ligado");
    request.texts.printingDate = QStringLiteral("15/03/2025");
    request.samples = &samples;
    request.reviewPosition = 300;
    return request;
}

} // namespace quorvex::testing
