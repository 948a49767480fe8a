// The "Local Machine" tile: the apps the main companion may drive here, or why there are none.
import type { ReactNode } from 'react';
import { palette } from '../../../lib/kit';
import { usePlatformWords } from '../../../lib/page/host-platform';
import { useAppGrants, useAppIcons, type AppGrantRow } from '../api/app-grants';
import { useMachineCompanions } from '../api/companions';
import { useMachineAccess } from '../api/machine-access';
import { inDesktopShell } from '../hooks/use-shell';

interface Props {
  /** The main companion; none while the roster is not known. */
  readonly companion: { readonly id: string } | null;
  /** False where a section header around it already names it. */
  readonly titled?: boolean;
}

/** The grant time (Unix seconds as text) as a date in the user's locale. */
export function grantDate(grantedAt: string): string {
  const seconds = Number(grantedAt);
  return Number.isFinite(seconds) && grantedAt.trim() !== '' ? new Date(seconds * 1000).toLocaleDateString() : '';
}

function Frame({ children, titled = true }: { readonly children: ReactNode; readonly titled?: boolean }) {
  return (
    <div
      role="group"
      aria-label="Local Machine"
      className="flex flex-col gap-2 text-xs"
      style={{ color: palette.secondary }}
    >
      {titled && (
        <span className="font-semibold uppercase tracking-[0.08em]" style={{ color: palette.heading }}>
          Local Machine
        </span>
      )}
      {children}
    </div>
  );
}

export function LocalMachineTile({ companion, titled = true }: Props) {
  const words = usePlatformWords();
  if (!inDesktopShell()) {
    return (
      <Frame titled={titled}>
        <p>Runs inside the desktop app on {words.thisMachine}.</p>
      </Frame>
    );
  }
  return <DesktopTile companion={companion} titled={titled} thisMachine={words.thisMachine} />;
}

function DesktopTile({ companion, titled, thisMachine }: Props & { readonly thisMachine: string }) {
  const access = useMachineAccess();
  const companions = useMachineCompanions();
  const grants = useAppGrants();
  // A read that failed says so: it is not the same as access being off or nothing approved.
  const failed = [access, companions, grants].filter((query) => query.isError);
  if (failed.length > 0) {
    return (
      <Frame titled={titled}>
        <p className="flex items-center gap-2">
          Couldn't read this computer's apps.
          <button
            type="button"
            className="underline"
            style={{ color: palette.warm }}
            onClick={() => failed.forEach((query) => void query.refetch())}
          >
            Try again
          </button>
        </p>
      </Frame>
    );
  }
  if (access.isPending || companions.isPending || grants.isPending) {
    return (
      <Frame titled={titled}>
        <div className="flex gap-1.5" aria-label="Loading">
          {[0, 1, 2, 3].map((i) => (
            <span key={i} className="h-8 w-8 rounded" style={{ background: palette.surface }} />
          ))}
        </div>
      </Frame>
    );
  }
  const allowed = companion !== null && companions.data?.some((c) => c.id === companion.id && c.allowed) === true;
  if (access.data?.enabled !== true || !allowed) {
    return (
      <Frame titled={titled}>
        <p>Machine access is off — ask Olvy to use an app and a card will ask you here.</p>
      </Frame>
    );
  }
  const list = grants.data ?? [];
  return (
    <Frame titled={titled}>
      {list.length === 0 ? (
        <p>No apps approved yet — the first request arrives in chat.</p>
      ) : (
        <AppGrid grants={list} thisMachine={thisMachine} />
      )}
    </Frame>
  );
}

function AppGrid({ grants, thisMachine }: { readonly grants: readonly AppGrantRow[]; readonly thisMachine: string }) {
  const icons = useAppIcons(grants.map((g) => g.bundle_id));
  return (
    <ul aria-label={`Approved apps on ${thisMachine}`} className="grid grid-cols-[repeat(6,32px)] gap-1.5">
      {grants.map((grant) => {
        const icon = icons.data?.[grant.bundle_id] ?? null;
        return (
          <li
            key={grant.bundle_id}
            aria-label={`${grant.display_name}, approved`}
            title={`${grant.display_name} · Approved ${grantDate(grant.granted_at)}`}
            className="relative flex h-8 w-8 items-center justify-center rounded"
            style={{ background: palette.surface }}
          >
            {icons.isPending ? (
              <span data-icon="loading" className="h-[22px] w-[22px] rounded" style={{ background: palette.border }} />
            ) : icon ? (
              <img src={icon} alt="" className="h-[22px] w-[22px]" />
            ) : (
              <span data-icon="generic" aria-hidden className="text-base">
                ▢
              </span>
            )}
            <span
              aria-hidden
              className="absolute bottom-0.5 right-0.5 h-1.5 w-1.5 rounded-full"
              style={{ background: palette.live }}
            />
          </li>
        );
      })}
    </ul>
  );
}
