// Where the main assistant's work stands: the stage's glyph, tinted with its
// colour, and its name. Runs the stage derivation while it is shown.
import { StageGlyph, StageInkFilters, stageInkFilter } from '../../../components/stage-glyph';
import { PROCESS_STAGES } from '../../../lib/work-stages/process-stages';
import { useStageDerivation } from '../../../lib/work-stages/stage-derivation';
import { useStageStore } from '../../../stores/work-stores';

const GLYPH_SIZE = 20;

export function WorkStage() {
  useStageDerivation();
  const index = useStageStore((state) => state.stage);
  const stage = index === null ? undefined : PROCESS_STAGES[index];
  return (
    <div
      className="chat-stage"
      role="status"
      aria-label="Work stage"
      style={{ display: 'flex', alignItems: 'center', gap: 8, minHeight: GLYPH_SIZE }}
    >
      <StageInkFilters />
      {stage && (
        <>
          <span style={{ display: 'inline-flex', filter: stageInkFilter(stage.key) }}>
            <StageGlyph state={stage.glyph} size={GLYPH_SIZE} theme="dark" />
          </span>
          <span className="chat-stage-name" title={stage.line}>
            {stage.name}
          </span>
        </>
      )}
    </div>
  );
}
