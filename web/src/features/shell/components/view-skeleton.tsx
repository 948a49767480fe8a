// What a view shows while its code loads (or until it is built): its name and
// line, a row of filter pills and a grid of placeholder cards.
import { palette } from '../../../lib/kit';

const PILL_WIDTHS = [120, 88, 96, 72, 104];
const CARDS = Array.from({ length: 12 }, (_, i) => i);
const bar = { background: palette.surface, borderRadius: 4 };

export function ViewSkeleton({ heading, line }: { readonly heading?: string; readonly line?: string }) {
  return (
    <div className="flex flex-col gap-5 p-8" aria-busy="true" data-view-skeleton>
      {heading !== undefined ? (
        <div className="flex flex-col gap-1.5">
          <h1 className="text-xl font-semibold" style={{ color: palette.heading }}>
            {heading}
          </h1>
          <p className="text-sm" style={{ color: palette.muted }}>
            {line}
          </p>
        </div>
      ) : (
        <div className="flex flex-col gap-2">
          <div className="bar-shimmer" style={{ ...bar, width: 180, height: 14 }} />
          <div className="bar-shimmer" style={{ ...bar, width: 320, height: 9 }} />
        </div>
      )}
      <div className="flex gap-2">
        {PILL_WIDTHS.map((width) => (
          <div key={width} className="bar-shimmer" style={{ ...bar, width, height: 22, borderRadius: 11 }} />
        ))}
      </div>
      <div className="grid grid-cols-1 gap-3 min-[900px]:grid-cols-2 min-[1280px]:grid-cols-3 min-[1600px]:grid-cols-4">
        {CARDS.map((i) => (
          <div
            key={i}
            className="flex items-center gap-3 rounded-[10px] p-3"
            style={{ border: `1px solid ${palette.border}` }}
          >
            <div className="bar-shimmer shrink-0" style={{ ...bar, width: 56, height: 56, borderRadius: 8 }} />
            <div className="flex flex-1 flex-col gap-2">
              <div className="bar-shimmer" style={{ ...bar, width: `${30 + ((i * 13) % 30)}%`, height: 10 }} />
              <div className="bar-shimmer" style={{ ...bar, width: `${55 + ((i * 7) % 30)}%`, height: 8 }} />
            </div>
          </div>
        ))}
      </div>
    </div>
  );
}
