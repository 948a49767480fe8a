// One colour filter per stage that turns a grey glyph into the stage's colour:
// red, green and blue are each multiplied by the colour's component.
import { inkFactors, PROCESS_STAGES, stageInkId } from '../../lib/work-stages/process-stages';

/** Rendered once on a page that shows tinted glyphs; takes no room. */
export function StageInkFilters() {
  return (
    <svg width="0" height="0" aria-hidden="true" focusable="false" style={{ position: 'absolute' }}>
      <defs>
        {PROCESS_STAGES.map((stage) => {
          const [r, g, b] = inkFactors(stage.color);
          return (
            <filter key={stage.key} id={stageInkId(stage.key)} colorInterpolationFilters="sRGB">
              <feColorMatrix type="matrix" values={`${r} 0 0 0 0 0 ${g} 0 0 0 0 0 ${b} 0 0 0 0 0 1 0`} />
            </filter>
          );
        })}
      </defs>
    </svg>
  );
}

/** The CSS filter that tints with a stage's colour. */
export const stageInkFilter = (key: string): string => `url(#${stageInkId(key)})`;
