// What the brain shows while its graph is not ready: waking, arriving, empty,
// or not loading with a way to try again.
import { Button } from '../../../components/ui/button';
import { fonts, palette, surfaces } from '../../../lib/kit';
import type { GraphState } from '../../../lib/memory/use-memory-graph';

const LINES: Record<Exclude<GraphState, 'ready'>, string> = {
  loading: 'Waking her memory…',
  seeding: 'Her memories are arriving — a moment.',
  empty: 'Nothing here yet — talk to her and watch it fill.',
  error: "Her memory isn't loading right now.",
};

export function MemoryStatus({ state, onRetry }: { readonly state: GraphState; readonly onRetry: () => void }) {
  if (state === 'ready') return null;
  return (
    <div className="pointer-events-none absolute inset-0 flex items-center justify-center">
      <div
        role="status"
        data-memory-status={state}
        className="pointer-events-auto flex flex-col items-center gap-3 rounded-[14px] px-6 py-4 text-center"
        style={{ ...surfaces.panel, border: `1px solid ${palette.border}`, fontFamily: fonts.sans }}
      >
        <p className="flex items-center gap-2 text-sm" style={{ color: palette.body }}>
          {state === 'seeding' && (
            <span
              aria-hidden
              className="inline-block h-2 w-2 rounded-full"
              style={{ background: '#a99bff', animation: 'warm-pulse 1.4s ease-in-out infinite' }}
            />
          )}
          {LINES[state]}
        </p>
        {state === 'error' && (
          <Button variant="secondary" onClick={onRetry}>
            Retry
          </Button>
        )}
      </div>
    </div>
  );
}
