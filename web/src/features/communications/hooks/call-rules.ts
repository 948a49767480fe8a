// The call log's reading rules: durations, sentiment colours, transcript lines
// and the clock time of a call.
import { palette } from '../../../lib/kit';

export interface CallAnalysis {
  readonly caller_type?: string;
  readonly sentiment?: string;
  readonly property_mentioned?: string;
  readonly contact_name?: string;
  readonly action_items?: readonly string[];
}

export interface CallRecord {
  readonly id: string;
  readonly contact_name?: string;
  readonly from_number?: string;
  readonly direction: string;
  readonly duration_seconds?: number;
  readonly status: string;
  readonly started_at: string;
  readonly is_test: boolean;
  readonly has_recording: boolean;
  readonly call_analysis?: CallAnalysis;
  readonly transcript_summary?: string;
  readonly transcript?: string;
}

export const KEYPAD_KEYS = ['1', '2', '3', '4', '5', '6', '7', '8', '9', '*', '0', '#'] as const;

export function formatCallDuration(seconds: number): string {
  const whole = Math.max(0, Math.floor(seconds));
  return `${Math.floor(whole / 60)}m ${whole % 60}s`;
}

/** The duration when the call lasted, else its status ("no-answer"). */
export function durationOrStatus(call: CallRecord): string {
  return call.duration_seconds ? formatCallDuration(call.duration_seconds) : call.status;
}

const RED_SENTIMENTS = new Set(['negative', 'frustrated', 'urgent']);

export function sentimentColor(sentiment: string | null | undefined): string {
  if (!sentiment) return palette.muted;
  if (sentiment === 'positive') return palette.green;
  if (RED_SENTIMENTS.has(sentiment)) return palette.red;
  return palette.secondary;
}

export interface TranscriptLine {
  readonly label: 'CALLER' | 'AGENT' | null;
  readonly text: string;
}

export function parseTranscript(transcript: string): TranscriptLine[] {
  return transcript
    .split('\n')
    .filter((line) => line.trim() !== '')
    .map((line) => {
      const found = /^(CALLER|AGENT):\s*/.exec(line);
      if (!found) return { label: null, text: line };
      return { label: found[1] as 'CALLER' | 'AGENT', text: line.slice(found[0].length) };
    });
}

const two = (n: number) => String(n).padStart(2, '0');

/** Two-digit hour and minute, local time; empty for a time that does not parse. */
export function clockTime(iso: string): string {
  const at = new Date(iso);
  return Number.isNaN(at.getTime()) ? '' : `${two(at.getHours())}:${two(at.getMinutes())}`;
}

export const callLineName = (call: CallRecord) => call.contact_name || call.from_number || 'Unknown';

/** The calls of a log answer; lines without an id are dropped. */
export function callsOf(answer: unknown): CallRecord[] {
  const list = (answer as { calls?: unknown } | null)?.calls;
  if (!Array.isArray(list)) return [];
  return list.filter(
    (entry): entry is CallRecord =>
      typeof entry === 'object' && entry !== null && typeof (entry as { id?: unknown }).id === 'string',
  );
}
