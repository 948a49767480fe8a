// What the service keeps for the user, and a note on how it is kept.
import { CircleHelp, HardDrive } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { SettingsFrame, bodyText, hintText, panelSurface } from '../../../components/settings-kit';
import { fonts, palette } from '../../../lib/kit';

const KEPT = [
  ['Conversation history', 'Every message, across the app, Telegram, and voice.'],
  ['Documents', 'What Olvy made for you.'],
  ['Memories', 'Facts and preferences Olvy has learned.'],
  ['Summaries', 'Compressed context so they can recall older work.'],
  ['Uploaded files', "Documents and media you've brought in."],
] as const;

function AboutYourData() {
  const [open, setOpen] = useState(false);
  const box = useRef<HTMLSpanElement>(null);
  useEffect(() => {
    if (!open) return;
    const outside = (event: PointerEvent) => {
      if (!box.current?.contains(event.target as Node)) setOpen(false);
    };
    document.addEventListener('pointerdown', outside);
    return () => document.removeEventListener('pointerdown', outside);
  }, [open]);
  return (
    <span ref={box} className="relative">
      <button
        type="button"
        aria-label="About your data"
        aria-expanded={open}
        onClick={() => setOpen(!open)}
        style={{ color: open ? palette.warm : palette.muted }}
      >
        <CircleHelp size={15} aria-hidden />
      </button>
      {open && (
        <div
          role="dialog"
          aria-label="Your data"
          className="absolute right-0 z-10 mt-2 flex flex-col gap-1.5 p-3.5"
          style={{ ...panelSurface, width: 320 }}
        >
          <strong style={{ fontFamily: fonts.sans, fontSize: 13, color: palette.heading }}>Your data</strong>
          <p style={hintText}>It's stored on your own account, only to run your world and for your team's reference.</p>
          <p style={hintText}>We never train on it and never sell it.</p>
          <p style={hintText}>If you cancel, everything is wiped from our servers 30 days later.</p>
        </div>
      )}
    </span>
  );
}

export function KeptDataBlock() {
  return (
    <SettingsFrame title="What we keep" icon={HardDrive} right={<AboutYourData />}>
      <ul className="flex flex-col gap-2">
        {KEPT.map(([label, description]) => (
          <li key={label} className="flex items-baseline gap-2.5">
            <span
              aria-hidden
              className="inline-block shrink-0 rounded-full"
              style={{ width: 5, height: 5, background: palette.warm, transform: 'translateY(-2px)' }}
            />
            <span style={bodyText}>
              <span style={{ color: palette.heading }}>{label}</span>
              <span style={{ color: palette.muted }}> — {description}</span>
            </span>
          </li>
        ))}
      </ul>
    </SettingsFrame>
  );
}
