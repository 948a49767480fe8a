// One file on the arrivals card: its kind, name and folder, how far it got,
// and a thin bar that springs to its progress.
import { Check, CircleAlert, File, FileText, Film, Image, Music, type LucideIcon } from 'lucide-react';
import { palette, useSpringValues, withAlpha, type Spring } from '../../../lib/kit';
import type { ArrivalItem, ArrivalStatus } from '../../../lib/memory/uploads/batch';
import type { FileKind } from '../../../lib/memory/uploads/picks';

export const BAR_SPRING: Spring = { stiffness: 260, damping: 32, mass: 0.6 };

const ICONS: Record<FileKind, LucideIcon> = {
  image: Image,
  audio: Music,
  video: Film,
  document: FileText,
  file: File,
};

export const STATUS_COLOURS: Record<ArrivalStatus, string> = {
  uploading: palette.brainBlue,
  arrived: palette.brainViolet,
  failed: palette.red,
  queued: palette.muted,
};

function StatusMark({ item }: { readonly item: ArrivalItem }) {
  const colour = STATUS_COLOURS[item.status];
  if (item.status === 'arrived') return <Check size={12} color={colour} aria-label="Arrived" role="img" />;
  if (item.status === 'failed') return <CircleAlert size={12} color={colour} aria-label="Didn't arrive" role="img" />;
  if (item.status === 'uploading') return <span style={{ color: colour }}>{Math.round(item.progress * 100)}%</span>;
  return <span style={{ color: colour }}>—</span>;
}

export function ArrivalRow({ item, reduced }: { readonly item: ArrivalItem; readonly reduced: boolean }) {
  const colour = STATUS_COLOURS[item.status];
  const Icon = ICONS[item.kind];
  const target = item.status === 'arrived' ? 1 : item.progress;
  const bar = useSpringValues({ width: target }, BAR_SPRING, { from: { width: 0 }, reduced });
  const lastFolder = item.folder?.split(' / ').pop();
  return (
    <li data-status={item.status} className="flex flex-col gap-1">
      <div className="flex items-center gap-2 text-[12px]">
        <Icon size={13} color={colour} aria-hidden className="shrink-0" />
        <span
          className="min-w-0 flex-1 truncate"
          style={{ color: item.status === 'queued' ? palette.muted : palette.body }}
          title={item.folder ? `${item.folder} / ${item.name}` : undefined}
        >
          {item.name}
        </span>
        {lastFolder && (
          <span className="max-w-[96px] shrink-0 truncate text-[11px]" style={{ color: palette.muted }}>
            {lastFolder}
          </span>
        )}
        <span className="w-9 shrink-0 text-right text-[11px] tabular-nums">
          <StatusMark item={item} />
        </span>
      </div>
      <div className="h-[2px] overflow-hidden rounded-full" style={{ background: withAlpha(palette.muted, 0.15) }}>
        <div
          className="h-full rounded-full"
          style={{
            width: `${Math.max(0, Math.min(1, bar.width)) * 100}%`,
            background: colour,
            boxShadow: item.status === 'uploading' ? `0 0 6px ${withAlpha(colour, 0.8)}` : undefined,
          }}
        />
      </div>
    </li>
  );
}
