// What a watching companion noticed on this machine, at the top of the activity widget.
import { palette } from '../../../lib/kit';
import { usePlatformWords } from '../../../lib/page/host-platform';
import { DEFAULT_ACTOR } from '../hooks/grant-text';
import { inDesktopShell } from '../hooks/use-shell';
import { useWatchNotes } from '../hooks/use-watch-notes';
import { noteLines } from '../hooks/watch-notes';

export function WatchNotesPanel() {
  const desktop = inDesktopShell();
  const { watching, actor, notes } = useWatchNotes(desktop);
  const words = usePlatformWords();
  if (!desktop || (!watching && notes.length === 0)) return null;
  const lines = noteLines(notes);
  return (
    <div role="region" aria-label="Screen watching" className="flex flex-col gap-1 text-xs">
      <div style={{ color: palette.secondary }}>
        <span className="font-semibold" style={{ color: palette.heading }}>
          {watching ? `${actor ?? DEFAULT_ACTOR} is following along` : 'Last session'}
        </span>{' '}
        · on {words.thisMachine} only
      </div>
      {lines.length === 0 ? (
        <p style={{ color: palette.muted }}>Nothing noticed yet.</p>
      ) : (
        <ul className="flex flex-col gap-0.5">
          {lines.map((line) => (
            <li key={line.key} style={{ color: palette.body }}>
              <span style={{ color: palette.muted }}>{line.time}</span> {line.app}
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
