// Tokens each seat used over the last seven days, folded away until asked for.
import { useQuery } from '@tanstack/react-query';
import { BarChart3, ChevronDown } from 'lucide-react';
import { useId, useState } from 'react';
import { SettingRow, SettingsFrame } from '../../../components/settings-kit';
import { api } from '../../../lib/cloud/api';
import { palette } from '../../../lib/kit';

interface Seat {
  readonly user_id: string;
  readonly user_name: string;
  readonly total_tokens: number;
}

/** 1.2M, 15K, 999. */
export function shortTokens(tokens: number): string {
  if (tokens >= 1_000_000) return `${(tokens / 1_000_000).toFixed(1)}M`;
  if (tokens >= 1_000) return `${Math.floor(tokens / 1_000)}K`;
  return String(tokens);
}

const seatsOf = (answer: unknown): Seat[] => {
  const seats = (answer as { seat_breakdown?: unknown } | null)?.seat_breakdown;
  return Array.isArray(seats) ? (seats.filter((seat) => typeof seat === 'object' && seat !== null) as Seat[]) : [];
};

export function SeatUsageBlock() {
  const usage = useQuery({
    queryKey: ['user', 'usage'],
    queryFn: () => api.user.getUsage<unknown>(),
    refetchInterval: 60_000,
    staleTime: 5_000,
  });
  const [open, setOpen] = useState(false);
  const listId = useId();
  const seats = seatsOf(usage.data);
  if (seats.length === 0) return null;
  return (
    <SettingsFrame title="Usage" icon={BarChart3}>
      <button
        type="button"
        aria-expanded={open}
        aria-controls={listId}
        onClick={() => setOpen(!open)}
        className="flex items-center gap-2 text-left"
        style={{ fontSize: 13, color: palette.body }}
      >
        Per-seat usage (7d)
        <ChevronDown
          size={14}
          aria-hidden
          className="transition-transform duration-200 motion-reduce:transition-none"
          style={{ transform: open ? 'rotate(180deg)' : undefined }}
        />
      </button>
      {open && (
        <div id={listId} className="flex flex-col gap-1">
          {seats.map((seat) => (
            <SettingRow key={seat.user_id} label={seat.user_name} value={shortTokens(seat.total_tokens)} />
          ))}
        </div>
      )}
    </SettingsFrame>
  );
}
