// The open pairing cards, beside the other consent cards.
import { usePairingCards } from '../hooks/use-pairing-cards';
import { inDesktopShell } from '../hooks/use-shell';
import { PairingCard } from './pairing-card';

export function PairingCards() {
  const { cards, answer, close } = usePairingCards();
  if (!inDesktopShell() || cards.length === 0) return null;
  return (
    // Under the other cards' column, so both can be read.
    <div
      className="fixed left-1/2 z-[65] flex w-[min(560px,calc(100vw-32px))] -translate-x-1/2 flex-col gap-2"
      style={{ bottom: 24 }}
    >
      {cards.map((card) => (
        <PairingCard
          key={card.id}
          notification={card}
          onAnswered={() => answer(card.id)}
          onClose={() => close(card.id)}
        />
      ))}
    </div>
  );
}
