#pragma once

#include "platform/networkfailure.h"
#include "platform/result.h"
#include "platform/scheduledprocedure.h"
#include "platform/worklistquery.h"

#include <QByteArray>

class DcmDataset;

namespace quorvex {

// The query identifier of a worklist C-FIND: the matching keys of the query (modality, station's
// AE title, date range, in the scheduled procedure step) and every attribute of
// ScheduledProcedure as an empty return key. `dataset` is cleared first.
void buildWorklistQuery(const WorklistQuery& query, DcmDataset& dataset);

// One scheduled procedure from one response identifier: texts converted from the identifier's
// specific character set (the identifier is converted in place), then made safe as
// ScheduledProcedure describes.
ScheduledProcedure scheduledProcedureFrom(DcmDataset& identifier);

// The same from the identifier's bytes as they travel (a data set without meta header, in
// explicit or implicit VR little endian); BadResponse when they are no data set.
ResultOf<ScheduledProcedure, NetworkFailure> readScheduledProcedure(const QByteArray& bytes, bool explicitVr);

} // namespace quorvex
