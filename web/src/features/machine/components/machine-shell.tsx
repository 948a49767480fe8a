// What the main window shows of this machine over every view: the driving
// banner and the extension's pairing cards. Showing it starts the page's one
// listener for grant requests, whose other cards the toast host and the card
// stack draw.
import { useEffect } from 'react';
import { startGrantRequests } from '../hooks/grant-listener';
import { DrivingBanner } from './driving-banner';
import { PairingCards } from './pairing-cards';

export function MachineShell() {
  useEffect(() => startGrantRequests(), []);
  return (
    <>
      <DrivingBanner />
      <PairingCards />
    </>
  );
}
