// One call in full: who and when, its recording, the cloud's analysis and the transcript.
import type { ReactNode } from 'react';
import { palette } from '../../../lib/kit';
import { formatCallDuration, parseTranscript, sentimentColor, type CallRecord } from '../hooks/call-rules';
import { RecordingPlayer } from './recording-player';

function Section({ title, children }: { readonly title: string; readonly children: ReactNode }) {
  return (
    <section aria-label={title} className="flex flex-col gap-2">
      <h3 className="text-xs font-semibold tracking-wide uppercase" style={{ color: palette.muted }}>
        {title}
      </h3>
      {children}
    </section>
  );
}

export function SentimentBadge({ sentiment }: { readonly sentiment: string }) {
  const color = sentimentColor(sentiment);
  return (
    <span className="rounded px-1.5 py-0.5 text-[11px]" style={{ color, border: `1px solid ${color}` }}>
      {sentiment}
    </span>
  );
}

function Fact({ label, value }: { readonly label: string; readonly value?: string }) {
  if (!value) return null;
  return (
    <div className="flex gap-2 text-sm">
      <span style={{ color: palette.muted }}>{label}</span>
      <span style={{ color: palette.body }}>{value}</span>
    </div>
  );
}

export function CallDetails({ call }: { readonly call: CallRecord }) {
  const analysis = call.call_analysis;
  const items = analysis?.action_items ?? [];
  const lines = call.transcript ? parseTranscript(call.transcript) : [];
  const started = new Date(call.started_at);
  const when = Number.isNaN(started.getTime()) ? '' : started.toLocaleString();
  const duration = call.duration_seconds ? formatCallDuration(call.duration_seconds) : '';
  return (
    <article aria-label="Call details" className="flex flex-col gap-5">
      <header className="flex items-start justify-between gap-3">
        <div className="flex flex-col gap-1">
          <h2 className="text-lg font-semibold" style={{ color: palette.heading }}>
            {call.contact_name || call.from_number || 'Unknown Caller'}
          </h2>
          <p className="text-xs" style={{ color: palette.muted }}>
            {when} · {duration}
            {call.is_test ? ' · TEST' : ''}
          </p>
        </div>
        {analysis?.sentiment ? <SentimentBadge sentiment={analysis.sentiment} /> : null}
      </header>
      {call.has_recording ? (
        <Section title="Recording">
          <RecordingPlayer key={call.id} callId={call.id} />
        </Section>
      ) : null}
      {analysis ? (
        <Section title="AI Analysis">
          {call.transcript_summary ? (
            <p className="text-sm" style={{ color: palette.body }}>
              {call.transcript_summary}
            </p>
          ) : null}
          <Fact label="Caller Type" value={analysis.caller_type} />
          <Fact label="Property" value={analysis.property_mentioned} />
          <Fact label="Name" value={analysis.contact_name} />
          {items.length > 0 ? (
            <div className="flex flex-col gap-1">
              <span className="text-sm" style={{ color: palette.muted }}>
                Action Items
              </span>
              <ul className="flex flex-col gap-0.5 text-sm" style={{ color: palette.body }}>
                {items.map((item, index) => (
                  <li key={index}>• {item}</li>
                ))}
              </ul>
            </div>
          ) : null}
        </Section>
      ) : null}
      {lines.length > 0 ? (
        <Section title="Transcript">
          <div className="flex flex-col gap-1.5 text-sm">
            {lines.map((line, index) => (
              <p key={index} style={{ color: palette.body }}>
                {line.label ? (
                  <span
                    className="mr-2 text-[11px] font-semibold"
                    style={{ color: line.label === 'AGENT' ? palette.accent : palette.brainBlue }}
                  >
                    {line.label}
                  </span>
                ) : null}
                {line.text}
              </p>
            ))}
          </div>
        </Section>
      ) : null}
      {!analysis && lines.length === 0 ? (
        <p className="text-sm" style={{ color: palette.muted }}>
          No transcript or analysis available for this call.
        </p>
      ) : null}
    </article>
  );
}
